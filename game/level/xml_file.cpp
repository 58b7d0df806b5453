/*
 * Attribute reading over TinyXML elements: a null element or a missing attribute yields null, or
 * the caller's fallback string.
 */
#include "game/level/xml_file.h"

#include <tinyxml.h>

const char* xml_attribute(const TiXmlElement* element, const char* name) {
    if (element == nullptr) return nullptr;
    return element->Attribute(name);
}

std::string xml_text(const TiXmlElement* element, const char* name, const std::string& fallback) {
    const char* text = xml_attribute(element, name);
    return text != nullptr ? std::string(text) : fallback;
}
