#pragma once
// The shape of the tree that TinyXML 2.6 builds from a text, found without
// building it. The guard in front of the parser must see the text the way
// the parser will: a looser scan can be led out of step by a construct that
// the two end in different places, and everything after it then hides from
// the guard.

#include <cstddef>

struct XmlShape {
    int depth = 0;       // deepest nesting of elements in the tree
    int attributes = 0;  // most attributes the parser keeps on one element
};

// Walks the text step by step as TinyXML's Parse reads it (Debian's build,
// encoding unknown, the process's locale and white-space setting), with no
// recursion of its own. Stops as soon as the depth reaches `stop_depth` or an
// element's attribute count reaches `stop_attributes`, and where the parser
// would stop. A zero byte ends the text, as it ends the parser's copy. Exact
// for every text the parser reads within its bounds; on a multi-byte
// character cut at the end (which the parser reads past) it stops there.
XmlShape xml_shape(const char* text, std::size_t size, int stop_depth, int stop_attributes);
