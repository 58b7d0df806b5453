/*
 * Guards, parses and reads XML data. load_xml fetches a file's bytes within the size bound and
 * hands them to parse_xml, which clears the document, runs check_xml_text and only then gives
 * TinyXML a terminated copy. check_xml_text takes its depth and attribute figures from a single
 * xml_shape walk. The query functions read attributes through locale-independent text-to-number
 * conversions, and the getters wrap them with zero defaults.
 */
#include "kernel/xml.h"

#include <tinyxml.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "kernel/data_file.h"
#include "kernel/log.h"
#include "kernel/xml_walk.h"

// A lead from C2 to DF announces 2 bytes, E0 to EF 3 and F0 to F4 4; every byte after the lead
// must have the form 10xxxxxx. For example, C3 A9 passes as one character, while C3 41 fails at
// its second byte.
bool is_valid_utf8(const char* text, std::size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        std::size_t length = 0;
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else
            return false;
        // A sequence cut off by the end of the text fails here, for example a lone E2 as the last
        // byte.
        if (i + length > size) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// The attribute stop is INT_MAX, so in practice only depth ends this walk early.
int xml_nesting_depth(const char* text, std::size_t size, int stop_at) {
    return xml_shape(text, size, stop_at, INT_MAX).depth;
}

bool check_xml_text(const char* text, std::size_t size, std::string* reason) {
    const auto refuse = [reason](const char* why) {
        if (reason != nullptr) *reason = why;
        return false;
    };
    // An empty file has no bytes to point at; nothing below may touch them.
    if (text == nullptr || size == 0) return refuse("empty file");
    if (size > XML_FILE_MAX_BYTES) return refuse("file too large");
    if (std::memchr(text, 0, size) != nullptr) return refuse("not a text file");
    // Each stop is one past its bound, so the walk halts as soon as a value exceeds the limit.
    // With XML_MAX_DEPTH 64 it stops at depth 65, which the next check refuses; 257 attributes
    // likewise fail against 256.
    const XmlShape shape = xml_shape(text, size, XML_MAX_DEPTH + 1, XML_MAX_ATTRIBUTES + 1);
    if (shape.depth > XML_MAX_DEPTH) return refuse("elements nested too deep");
    if (shape.attributes > XML_MAX_ATTRIBUTES) return refuse("too many attributes");
    // The parser trusts the length that a UTF-8 lead byte announces and can
    // step over the end of the text on a cut or stray sequence.
    if (!is_valid_utf8(text, size)) return refuse("not UTF-8 text");
    return true;
}

bool parse_xml(const char* text, std::size_t size, TiXmlDocument* doc, std::string* reason) {
    if (doc == nullptr) return false;
    // The document is cleared first, so a text the guard refuses leaves an empty document rather
    // than an earlier parse.
    doc->Clear();
    if (!check_xml_text(text, size, reason)) return false;
    // The parser wants a terminated text, which the file's bytes lack.
    const std::string copy(text, size);
    // With the encoding unknown, the parser decides from a byte-order mark or declaration, the
    // same choice xml_shape follows.
    doc->Parse(copy.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    // The parser stops without an error at text outside the root or at a
    // construct that swallows the rest of the file; a document it left with
    // no element holds nothing a reader could use.
    if (!doc->Error() && doc->RootElement() == nullptr) {
        if (reason != nullptr) *reason = "no element";
        return false;
    }
    if (!doc->Error()) return true;
    if (reason != nullptr) {
        *reason = "not well-formed XML (";
        *reason += doc->ErrorDesc() != nullptr ? doc->ErrorDesc() : "parse error";
        *reason += ")";
    }
    return false;
}

bool load_xml(const std::string& file, TiXmlDocument* doc, std::string* reason) {
    if (doc == nullptr) return false;
    std::vector<std::uint8_t> bytes;
    bool too_large = false;
    // The same byte bound is passed to the loader, and too_large tells an oversized file apart
    // from a missing one in the reason.
    if (!load_data_file(file, bytes, XML_FILE_MAX_BYTES, &too_large)) {
        if (reason != nullptr) *reason = too_large ? "file too large" : "missing or unreadable";
        return false;
    }
    return parse_xml(reinterpret_cast<const char*>(bytes.data()), bytes.size(), doc, reason);
}

bool load_xml_reported(const std::string& file, TiXmlDocument* doc) {
    std::string reason;
    if (load_xml(file, doc, &reason)) return true;
    morvel::trace::error("FAILD to load %s setup script", file.c_str());
    log_message("%s: %s", file.c_str(), reason.c_str());
    return false;
}

// strtol reads leading white space, a sign and digits, then stops: "42abc" gives 42, "abc" gives
// 0, and "99999999999" is clamped to INT_MAX.
int xml_text_to_int(const char* text) {
    if (text == nullptr) return 0;
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// from_chars accepts neither leading white space nor '+', so both are skipped by hand. It reads
// the longest number prefix: "2.5kg" gives 2.5, and "kg" fails and gives 0.
float xml_text_to_float(const char* text) {
    if (text == nullptr) return 0.0f;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    if (*p == '+') ++p;
    const char* end = p;
    while (*end != '\0') ++end;
    double value = 0.0;
    auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
    (void)stop;
    // For example, "1e999" gives HUGE_VALF and "-1e999" gives -HUGE_VALF; p already points past
    // any '+', so the sign test sees '-'.
    if (error == std::errc::result_out_of_range) {
        // Leading text that names a number too large for a double.
        return (*p == '-') ? -HUGE_VALF : HUGE_VALF;
    }
    if (error != std::errc()) return 0.0f;
    return static_cast<float>(value);
}

namespace {

// A null element yields no text, so every query on it reports the attribute as missing.
const char* attribute_text(const TiXmlElement* element, const std::string& name) {
    if (element == nullptr) return nullptr;
    return element->Attribute(name.c_str());
}

}  // namespace

bool xml_query_int(const TiXmlElement* element, const std::string& name, int* out) {
    const char* text = attribute_text(element, name);
    if (text == nullptr) return false;
    if (out != nullptr) *out = xml_text_to_int(text);
    return true;
}

bool xml_query_float(const TiXmlElement* element, const std::string& name, float* out) {
    const char* text = attribute_text(element, name);
    if (text == nullptr) return false;
    if (out != nullptr) *out = xml_text_to_float(text);
    return true;
}

bool xml_query_bool(const TiXmlElement* element, const std::string& name, bool* out) {
    const char* text = attribute_text(element, name);
    if (text == nullptr) return false;
    const std::string value = text;
    // Only "true" in any letter case and "1" count as true; "yes" or "2" store false, yet the
    // query still answers true because the attribute is present.
    if (out != nullptr) *out = equals_no_case(value, "true") || value == "1";
    return true;
}

bool xml_query_string(const TiXmlElement* element, const std::string& name, std::string* out) {
    const char* text = attribute_text(element, name);
    if (text == nullptr) return false;
    if (out != nullptr) *out = text;
    return true;
}

// The query's answer is dropped, so a missing attribute and a value of 0 look the same to the
// caller.
int xml_get_int(const TiXmlElement* element, const std::string& name) {
    int value = 0;
    xml_query_int(element, name, &value);
    return value;
}

float xml_get_float(const TiXmlElement* element, const std::string& name) {
    float value = 0.0f;
    xml_query_float(element, name, &value);
    return value;
}

bool xml_get_bool(const TiXmlElement* element, const std::string& name) {
    bool value = false;
    xml_query_bool(element, name, &value);
    return value;
}

std::string xml_get_string(const TiXmlElement* element, const std::string& name) {
    std::string value;
    xml_query_string(element, name, &value);
    return value;
}
