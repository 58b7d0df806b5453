// The guard in front of the XML parser: it sees the tree the parser will
// build, whatever construct stands before the nesting, and refuses text that
// the parser's recursion or its attribute look-ups could not take.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kernel/xml.h"
#include "tests/kernel/xml_tree_depth.h"

namespace {

namespace fs = std::filesystem;

std::string repeat(const std::string& part, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += part;
    return text;
}

TEST(XmlGuardTest, DepthIsTheDepthOfTheTreeTheParserBuilds) {
    const struct {
        const char* text;
        int depth;
    } cases[] = {
        {"<a><b/><c x='>'><d></d></c></a>", 3},
        {"<?xml version='1.0'?><!-- <x><y><z> --><a/>", 1},
        {"<a><![CDATA[<b><c>]]></a>", 1},
        {"<a x=\"/>\"><b>", 2},
        // A processing instruction ends at its first '>': "?>" is then text
        // at the top, where the parser stops.
        {"<?x>?><a><b/></a>", 0},
        {"<?x><a><b/></a>?>", 2},
        // A declaration ends at a '>' outside its version, encoding and
        // standalone values.
        {"<?xml version='1.0'><a><b/></a>?>", 2},
        {"<?xml version='>'><a><b/></a>", 2},
        {"<?xml other='>'><a><b/></a>", 0},
        // Other "<!" constructs end at their first '>'.
        {"<!DOCTYPE r><r><s/></r>", 2},
        {"<!DOCTYPE r [<!ELEMENT r ANY>]><r/>", 0},
        {"<a>< b><c/></a>", 2},
        {"</x><a><b/></a>", 2},
        {"<a><!-- <b>", 1},
        // The parser stops at a wrong end tag, a repeated attribute and a
        // quote in an unquoted value.
        {"<a><b></c><d><e/></d></a>", 2},
        {"<a x='1' x='2'><b/></a>", 1},
        {"<a x=1 y='2'><b/></a>", 2},
        {"<a x=1\"><b/></a>", 1},
        {"<a><b></b ></a ><c/>", 2},
        // A character reference runs to the next ';', over tags, comment
        // openers and quotes alike.
        {"<a>&#<b>#;</a>", 1},
        {"<a>&#x<!--x;<b><c/></b></a>", 3},
        {"<a v=\"&#x\"x;\"><b><c/></b></a>", 3},
        // In UTF-8 white space takes in byte-order marks.
        {"\xEF\xBB\xBF<a>\xEF\xBB\xBF<b/></a>", 2},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        TiXmlDocument doc;
        doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
        EXPECT_EQ(xml_tree_depth(doc), c.depth) << text;
        EXPECT_EQ(xml_nesting_depth(text.data(), text.size(), INT_MAX), c.depth) << text;
    }
}

TEST(XmlGuardTest, DeepNestingBehindEveryConstructIsRefused) {
    const struct {
        const char* construct;
        std::string before;
        std::string after;
    } cases[] = {
        {"processing instruction", "<?x>", "?>"},
        {"declaration", "<?xml version='1.0'>", "?>"},
        {"declaration with a quoted '>'", "<?xml version='>'>", "?>"},
        {"byte-order mark", "\xEF\xBB\xBF", ""},
        {"doctype", "<!DOCTYPE r>", ""},
        {"comment", "<!-- > -->", ""},
        {"CDATA", "<![CDATA[ > ]]>", ""},
        {"'<' and white space", "< x>", ""},
        {"end tag", "<r></r >", ""},
        {"quoted attributes", "<r x='>' y=\"'>\">", ""},
        {"unquoted attribute", "<r x=1>", ""},
        {"self-closed siblings", "<r/><s/>", ""},
        {"text", "<r>text &amp; more", ""},
        {"reference in an attribute", "<r v=\"&#x\"x;\">", "\""},
        {"reference in text", "<r>&#x<!--x;", "-->"},
    };
    const std::string deep = repeat("<a>", 100000);
    for (const auto& c : cases) {
        const std::string text = c.before + deep + c.after;
        std::string reason;
        EXPECT_FALSE(check_xml_text(text.data(), text.size(), &reason)) << c.construct;
        EXPECT_EQ(reason, "elements nested too deep") << c.construct;
        TiXmlDocument doc;
        reason.clear();
        EXPECT_FALSE(parse_xml(text.data(), text.size(), &doc, &reason)) << c.construct;
        EXPECT_EQ(reason, "elements nested too deep") << c.construct;
    }
}

TEST(XmlGuardTest, BoundsHoldToTheLastElementAndAttribute) {
    // The innermost element counts even when it closes itself.
    const auto nested = [](int depth) {
        return repeat("<a>", depth - 1) + "<a/>" + repeat("</a>", depth - 1);
    };
    const auto attributes = [](int count) {
        std::string text = "<a";
        for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=''";
        return text + "/>";
    };
    const struct {
        std::string text;
        const char* refused;  // null: accepted and parsed
    } cases[] = {
        {nested(XML_MAX_DEPTH), nullptr},
        {nested(XML_MAX_DEPTH + 1), "elements nested too deep"},
        {attributes(XML_MAX_ATTRIBUTES), nullptr},
        {attributes(XML_MAX_ATTRIBUTES + 1), "too many attributes"},
    };
    for (const auto& c : cases) {
        std::string reason;
        TiXmlDocument doc;
        EXPECT_EQ(parse_xml(c.text.data(), c.text.size(), &doc, &reason), c.refused == nullptr)
            << reason;
        if (c.refused != nullptr) EXPECT_EQ(reason, c.refused);
    }
}

TEST(XmlGuardTest, ShippedFilesPassAndParseAsThePlainParserReadsThem) {
    const char* source = std::getenv("ZORELS_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    int files = 0;
    for (const char* folder : {"data/scripts/setup", "data/levels"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(source) / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".xml" && extension != ".cfg" && extension != ".lvl") continue;
            ++files;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            std::string reason;
            TiXmlDocument guarded;
            EXPECT_TRUE(parse_xml(text.data(), text.size(), &guarded, &reason))
                << entry.path() << ": " << reason;
            TiXmlDocument plain;
            plain.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
            TiXmlPrinter guarded_text;
            TiXmlPrinter plain_text;
            guarded.Accept(&guarded_text);
            plain.Accept(&plain_text);
            EXPECT_EQ(guarded_text.Str(), plain_text.Str()) << entry.path();
        }
    }
    EXPECT_GE(files, 5);
}

}  // namespace
