#pragma once
// Reading the game's XML data files (level configuration, level file, sound
// table) with bounds: the text is checked for size and element nesting before
// the parser sees it, since the parser recurses once per nested element.

#include <cstddef>
#include <string>

class TiXmlDocument;
class TiXmlElement;

// Larger files are not game data.
constexpr std::size_t XML_FILE_MAX_BYTES = 8u * 1024u * 1024u;
// Level trees are a handful of elements deep; far deeper text is hostile.
constexpr int XML_MAX_DEPTH = 64;

// Reads the data file `name` and parses it into `document`. False when the
// file is missing, refused by the data-path rules, too large, nested too
// deep or not well-formed; `reason` then says which. Logs nothing: callers
// report with the file's name.
bool load_xml_file(const std::string& name, TiXmlDocument* document, std::string* reason);

// Parses text already in memory under the same bounds.
bool parse_xml_text(const char* text, std::size_t size, TiXmlDocument* document,
                    std::string* reason);

// Deepest element nesting of the text (start tags not yet closed); a rough
// count that never undercounts well-formed text.
int xml_nesting_depth(const char* text, std::size_t size, int stop_at);

// True when every byte sequence of the text is complete, well-formed UTF-8.
bool is_valid_utf8(const char* text, std::size_t size);

// The attribute's text, or null when the element lacks it.
const char* xml_attribute(const TiXmlElement* element, const char* name);
// The attribute's text, or `fallback` when absent.
std::string xml_text(const TiXmlElement* element, const char* name,
                     const std::string& fallback = {});
