#pragma once
// Depth of the element tree TinyXML built, walked through parent and sibling
// links so that measuring a deep tree cannot overflow the stack.

#include <tinyxml.h>

inline int xml_tree_depth(const TiXmlDocument& doc) {
    int deepest = 0;
    int depth = 1;
    const TiXmlNode* node = doc.FirstChild();
    while (node != nullptr) {
        if (node->ToElement() != nullptr && depth > deepest) deepest = depth;
        if (node->FirstChild() != nullptr) {
            node = node->FirstChild();
            ++depth;
            continue;
        }
        while (node != nullptr && node->NextSibling() == nullptr) {
            node = node->Parent();
            --depth;
            if (node == &doc) node = nullptr;
        }
        if (node != nullptr) node = node->NextSibling();
    }
    return deepest;
}
