#include "game/level/xml_file.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "kernel/data_file.h"
#include "kernel/xml.h"

bool parse_xml_text(const char* text, std::size_t size, TiXmlDocument* document,
                    std::string* reason) {
    if (!check_xml_text(text, size, reason)) return false;
    // The parser wants a terminated string; the file's bytes have none, and
    // an embedded zero would silently end the text early.
    if (std::memchr(text, 0, size) != nullptr) {
        if (reason != nullptr) *reason = "not a text file";
        return false;
    }
    document->Clear();
    if (!parse_xml(text, size, document)) {
        if (reason != nullptr) {
            *reason = "not well-formed XML (";
            *reason += document->ErrorDesc() != nullptr ? document->ErrorDesc() : "parse error";
            *reason += ")";
        }
        document->Clear();
        return false;
    }
    return true;
}

bool load_xml_file(const std::string& name, TiXmlDocument* document, std::string* reason) {
    std::vector<std::uint8_t> bytes;
    if (!load_data_file(name, bytes)) {
        if (reason != nullptr) *reason = "missing or unreadable";
        return false;
    }
    return parse_xml_text(reinterpret_cast<const char*>(bytes.data()), bytes.size(), document,
                          reason);
}

const char* xml_attribute(const TiXmlElement* element, const char* name) {
    if (element == nullptr) return nullptr;
    return element->Attribute(name);
}

std::string xml_text(const TiXmlElement* element, const char* name, const std::string& fallback) {
    const char* text = xml_attribute(element, name);
    return text != nullptr ? std::string(text) : fallback;
}
