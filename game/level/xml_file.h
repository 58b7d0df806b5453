#pragma once
// Reading the game's XML data files (level configuration, level file, sound
// table) with bounds: the text is checked for size and element nesting before
// the parser sees it, since the parser recurses once per nested element.

#include <cstddef>
#include <string>

#include "kernel/xml.h"

class TiXmlDocument;
class TiXmlElement;

// Reads the data file `name` and parses it into `document`. False when the
// file is missing, refused by the data-path rules, too large, nested too
// deep or not well-formed; `reason` then says which. Logs nothing: callers
// report with the file's name.
bool load_xml_file(const std::string& name, TiXmlDocument* document, std::string* reason);

// Parses text already in memory under the same bounds.
bool parse_xml_text(const char* text, std::size_t size, TiXmlDocument* document,
                    std::string* reason);

// The attribute's text, or null when the element lacks it.
const char* xml_attribute(const TiXmlElement* element, const char* name);
// The attribute's text, or `fallback` when absent.
std::string xml_text(const TiXmlElement* element, const char* name,
                     const std::string& fallback = {});
