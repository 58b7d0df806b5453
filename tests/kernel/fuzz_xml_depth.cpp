// The guard's walk against the parser itself: for any text the parser reads
// within its bounds, the depth the walk finds is the depth of the tree the
// parser builds. A walk that finds less lets hidden nesting through to the
// parser's recursion; one that drifts the other way has lost step with the
// parser and could lose more on other bytes, so both abort.

#include <tinyxml.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/xml.h"
#include "tests/kernel/xml_tree_depth.h"

namespace {

// Small enough that the parser's own recursion stays far inside the stack.
constexpr std::size_t LARGEST_INPUT = 4096;

[[noreturn]] void disagree(const char* what, int walked, int built) {
    std::fprintf(stderr, "%s: the walk found depth %d, the parser built %d\n", what, walked, built);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > LARGEST_INPUT) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    const bool accepted = check_xml_text(text, size, nullptr);
    // Beyond these the parser reads outside its text, which the guard
    // refuses for its own reasons.
    if (std::memchr(text, 0, size) != nullptr || !is_valid_utf8(text, size)) return 0;

    const int walked = xml_nesting_depth(text, size, INT_MAX);
    const int stopped = xml_nesting_depth(text, size, XML_MAX_DEPTH + 1);
    const std::string copy(text, size);
    TiXmlDocument doc;
    doc.Parse(copy.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    const int built = xml_tree_depth(doc);

    if (walked < built) disagree("nesting hidden from the walk", walked, built);
    if (accepted && built > XML_MAX_DEPTH) disagree("guard passed a deep tree", walked, built);
    if (stopped != (walked < XML_MAX_DEPTH + 1 ? walked : XML_MAX_DEPTH + 1))
        disagree("the walk stopped early", stopped, built);
    if (walked != built) disagree("the walk lost step with the parser", walked, built);
    return 0;
}
