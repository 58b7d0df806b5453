#pragma once
// Attribute reading for the game's XML data files (level configuration,
// level file, sound table). The files themselves are loaded through the
// kernel's load_xml, the one guard every XML text of the program passes.

#include <string>

#include "kernel/xml.h"

class TiXmlElement;

// The attribute's text, or null when the element lacks it.
const char* xml_attribute(const TiXmlElement* element, const char* name);
// The attribute's text, or `fallback` when absent.
std::string xml_text(const TiXmlElement* element, const char* name,
                     const std::string& fallback = {});
