#pragma once
// Loading XML data files and reading typed attributes. Every XML file of
// the game goes through load_xml, so the archive switch and the data-name
// rules apply to all of them alike.

#include <cstddef>
#include <string>

class TiXmlDocument;
class TiXmlElement;

// Bounds on XML text before the parser sees it: the parser recurses once per
// nested element, looks up every earlier attribute of an element before it
// adds the next one (time grows with the square of their count) and trusts
// UTF-8 lead bytes, so hostile text could exhaust the stack, stall the game
// or read past the buffer. Larger files are not game data; the game's trees
// are a handful of elements deep, with a few attributes each.
constexpr std::size_t XML_FILE_MAX_BYTES = 8u * 1024u * 1024u;
constexpr int XML_MAX_DEPTH = 64;
constexpr int XML_MAX_ATTRIBUTES = 256;

// Depth of the element tree the parser builds from the text (an element at
// the top counts 1), found by walking the text the way the parser reads it;
// counting stops once it reaches `stop_at`.
int xml_nesting_depth(const char* text, std::size_t size, int stop_at);

// True when every byte sequence of the text is complete, well-formed UTF-8.
bool is_valid_utf8(const char* text, std::size_t size);

// The one guard every XML text passes before the parser sees it: false,
// with the reason, for an empty text, one larger, nested deeper or with more
// attributes on an element than the bounds above, one holding a zero byte
// (no text file; the parser would stop there silently) or one that is not
// UTF-8.
bool check_xml_text(const char* text, std::size_t size, std::string* reason);

// Parses the named data file into `doc` (from the archive or the loose
// file). False, with the reason when asked for, when the file is missing,
// refused by the guard, does not parse or holds no element; the document
// then holds whatever the parser built before the error. Logs nothing:
// callers report with the file's name.
bool load_xml(const std::string& file, TiXmlDocument* doc, std::string* reason = nullptr);

// As load_xml, and on failure reports "FAILD to load <file> setup script"
// as an error and the reason as a log line: the one way the setup scripts,
// the level files and the sound table tell the player a file was refused.
bool load_xml_reported(const std::string& file, TiXmlDocument* doc);

// Parses text already in memory through the same guard.
bool parse_xml(const char* text, std::size_t size, TiXmlDocument* doc,
               std::string* reason = nullptr);

// Each query stores the attribute's value and answers true when it is
// present; a missing attribute leaves `out` unchanged and answers false.
bool xml_query_int(const TiXmlElement* element, const std::string& name, int* out);
bool xml_query_float(const TiXmlElement* element, const std::string& name, float* out);
bool xml_query_bool(const TiXmlElement* element, const std::string& name, bool* out);
bool xml_query_string(const TiXmlElement* element, const std::string& name, std::string* out);

// The getters answer 0, 0.0, false or "" for a missing attribute.
int xml_get_int(const TiXmlElement* element, const std::string& name);
float xml_get_float(const TiXmlElement* element, const std::string& name);
bool xml_get_bool(const TiXmlElement* element, const std::string& name);
std::string xml_get_string(const TiXmlElement* element, const std::string& name);

// Text to number as the C library's atoi and atof read it (leading digits
// count, no digits give 0), but clamped instead of overflowing and
// independent of the process locale.
int xml_text_to_int(const char* text);
float xml_text_to_float(const char* text);
