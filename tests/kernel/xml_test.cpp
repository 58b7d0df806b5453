// Loading XML data files and reading typed attributes.

#include "kernel/xml.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/data_file.h"
#include "kernel/factory.h"
#include "kernel/repository.h"
#include "tests/kernel/kernel_fixture.h"
#include "tools/bod_pack/bod_writer.h"

namespace {

namespace fs = std::filesystem;

// Fixture: creates a data subfolder in the working folder, so the loose copies written under data
// names have somewhere to go, then binds the repository.
class XmlLoadTest : public WorkingFolderTest {
protected:
    XmlLoadTest() : WorkingFolderTest("zorels_xml_") {}
    void SetUp() override {
        WorkingFolderTest::SetUp();
        fs::create_directories(folder / "data");
        bind_repository();
    }
};

// Each file is both packed into a .bod archive and written loose. load_xml must give the same
// answer from either source, and USE_BOD picks which one is used.
TEST_F(XmlLoadTest, ParseFailureIsReportedFromArchiveAndDiskAlike) {
    const struct {
        const char* name;
        const char* text;
        bool loads;
    } cases[] = {
        {"data\\good.xml", "<game title=\"t\"><display/></game>", true},
        {"data\\bad.xml", "<game title=\"t\"><display></game>", false},
        {"data\\empty.xml", "", false},
        // The parser stops at the text after the first '>' without an error.
        {"data\\swallowed.xml", "<?xml version=\"1.0\"?><?x '?>'><game/>", false},
        {"data\\comment.xml", "<!-- only a comment -->", false},
    };
    // Archive entries keep the backslash names as their keys, while data_loose_path maps the same
    // names to disk paths.
    std::vector<bod_pack::PackEntry> entries;
    for (const auto& c : cases) {
        entries.push_back(
            {c.name, std::vector<std::uint8_t>(c.text, c.text + std::strlen(c.text))});
        std::ofstream(data_loose_path(c.name)) << c.text;
    }
    std::vector<std::uint8_t> archive;
    std::string error;
    ASSERT_TRUE(bod_pack::build_archive(entries, archive, error));
    // Written in binary mode, so the archive bytes on disk match what build_archive produced.
    std::ofstream("a.bod", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()),
               static_cast<std::streamsize>(archive.size()));
    // open() gives 0 here when the archive opens.
    ASSERT_EQ(g_repository->archive.open("a.bod"), 0);

    for (bool use_bod : {true, false}) {
        g_repository->USE_BOD = use_bod;
        for (const auto& c : cases) {
            TiXmlDocument doc;
            EXPECT_EQ(load_xml(c.name, &doc), c.loads)
                << c.name << (use_bod ? " archive" : " disk");
        }
        TiXmlDocument doc;
        EXPECT_FALSE(load_xml("data\\missing.xml", &doc));
        // Refused in both modes even though good.xml loads under its own name, so a name that
        // steps above data does not reach it.
        EXPECT_FALSE(load_xml("..\\data\\good.xml", &doc));
    }
}

// Builds an element named "e" carrying one attribute and returns it by value, for the query tests.
TiXmlElement element_with(const char* name, const char* value) {
    TiXmlElement element("e");
    element.SetAttribute(name, value);
    return element;
}

TEST(XmlQueryTest, BoolsTakeTrueInAnyCaseOrOne) {
    const struct {
        const char* text;
        bool value;
    } cases[] = {{"true", true},   {"TRUE", true}, {"tRuE", true}, {"1", true}, {"false", false},
                 {"FALSE", false}, {"0", false},   {"yes", false}, {"", false}};
    for (const auto& c : cases) {
        TiXmlElement element = element_with("v", c.text);
        // out starts as the opposite of the expected value, so a query that left it untouched
        // would fail.
        bool out = !c.value;
        EXPECT_TRUE(xml_query_bool(&element, "v", &out)) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST(XmlQueryTest, NumbersReadLeadingDigitsAndClamp) {
    const struct {
        const char* text;
        int value;
    } ints[] = {
        {"12abc", 12}, {"abc", 0}, {"-7", -7}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}};
    for (const auto& c : ints) {
        TiXmlElement element = element_with("v", c.text);
        int out = 5;
        EXPECT_TRUE(xml_query_int(&element, "v", &out));
        EXPECT_EQ(out, c.value) << c.text;
    }
    const struct {
        const char* text;
        float value;
    } floats[] = {{"2.5", 2.5f}, {" -0.25x", -0.25f}, {"+3", 3.0f}, {"abc", 0.0f}};
    // Whatever locale the process runs in, a dot is the decimal point.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The string setlocale returns may be overwritten by the next call, so it is copied before the
    // locale is switched.
    const std::string saved = previous != nullptr ? previous : "C";
    // If this locale is not installed, setlocale returns null and the locale stays as it was.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const auto& c : floats) {
        TiXmlElement element = element_with("v", c.text);
        float out = 9.0f;
        EXPECT_TRUE(xml_query_float(&element, "v", &out));
        EXPECT_FLOAT_EQ(out, c.value) << c.text;
    }
    // Restores the saved numeric locale so later tests do not run under the switched one.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// With the attribute missing, each query returns false and leaves its output as it was. Each get
// variant returns a zero value or an empty string instead, and xml_get_int also takes a null
// element and returns 0.
TEST(XmlQueryTest, MissingAttributesLeaveOutputsAndGiveZeroes) {
    TiXmlElement element("e");
    int i = 4;
    float f = 4.0f;
    bool b = true;
    std::string s = "kept";
    EXPECT_FALSE(xml_query_int(&element, "v", &i));
    EXPECT_FALSE(xml_query_float(&element, "v", &f));
    EXPECT_FALSE(xml_query_bool(&element, "v", &b));
    EXPECT_FALSE(xml_query_string(&element, "v", &s));
    EXPECT_EQ(i, 4);
    EXPECT_EQ(f, 4.0f);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(xml_get_int(&element, "v"), 0);
    EXPECT_EQ(xml_get_float(&element, "v"), 0.0f);
    EXPECT_FALSE(xml_get_bool(&element, "v"));
    EXPECT_EQ(xml_get_string(&element, "v"), "");
    EXPECT_EQ(xml_get_int(nullptr, "v"), 0);
}

}  // namespace
