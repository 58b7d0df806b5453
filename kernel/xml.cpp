#include "kernel/xml.h"

#include <tinyxml.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <vector>

#include "kernel/data_file.h"
#include "kernel/log.h"

bool parse_xml(const char* text, std::size_t size, TiXmlDocument* doc) {
    if (doc == nullptr) return false;
    // The parser wants a terminated text; the copy also cuts the text at an
    // embedded zero byte, as a C string would be read.
    std::string copy(text != nullptr ? text : "", text != nullptr ? size : 0);
    doc->Parse(copy.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    return !doc->Error();
}

bool load_xml(const std::string& file, TiXmlDocument* doc) {
    if (doc == nullptr) return false;
    std::vector<std::uint8_t> bytes;
    if (!load_data_file(file, bytes)) return false;
    return parse_xml(reinterpret_cast<const char*>(bytes.data()), bytes.size(), doc);
}

int xml_text_to_int(const char* text) {
    if (text == nullptr) return 0;
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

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
    if (error == std::errc::result_out_of_range) {
        // Leading text that names a number too large for a double.
        return (*p == '-') ? -HUGE_VALF : HUGE_VALF;
    }
    if (error != std::errc()) return 0.0f;
    return static_cast<float>(value);
}

namespace {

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
    if (out != nullptr) *out = equals_no_case(value, "true") || value == "1";
    return true;
}

bool xml_query_string(const TiXmlElement* element, const std::string& name, std::string* out) {
    const char* text = attribute_text(element, name);
    if (text == nullptr) return false;
    if (out != nullptr) *out = text;
    return true;
}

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
