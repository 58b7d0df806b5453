/*
 * Checks the property map: values typed by a type word are read from text, getters leave their
 * output untouched on a mismatch, and copies are deep. The first test builds one map for each
 * case, reads its texts in order, then calls every getter and keeps only the one for the case's
 * type. Sentinels in the outputs tell "no value" apart from an empty or zero value.
 */
#include "game/level/property_map.h"

#include <gtest/gtest.h>

namespace {

TEST(PropertyMap, ValuesFromTextByTypeWord) {
    struct Case {
        const char* type;
        std::vector<std::string> allowed;
        std::vector<std::string> texts;  // applied in order
        const char* expect;              // "" when no value exists
    };
    // Rows like "=" and "2147483647" show that a value the map rejects or clamps still exists,
    // while an unknown type word such as "colour" gives no value.
    const Case cases[] = {
        {"bool", {}, {"True"}, "false"},  // only lower case counts, but the value exists
        {"bool", {}, {"true", "TRUE"}, "true"},
        {"string", {"open", "closed"}, {"ajar"}, "="},  // exists, empty
        {"string", {"open", "closed"}, {"ajar", "closed"}, "=closed"},
        {"string", {}, {"anything"}, "=anything"},
        {"integer", {}, {"12"}, "12"},
        {"integer", {}, {"abc"}, "0"},
        {"integer", {}, {"99999999999"}, "2147483647"},  // clamped, never undefined
        {"float", {}, {"2.5x"}, "2.5"},
        {"colour", {}, {"red"}, ""},
    };
    for (const Case& c : cases) {
        // A new map for each case, so values never carry over between cases.
        PropertyMap map;
        map.add("p", c.type)->allowed_values = c.allowed;
        for (const auto& text : c.texts) map.read_param("p", text);
        std::string got;
        bool b = false;
        std::string s = "unset";
        std::int32_t i = -7;
        float f = -7.0f;
        map.get_bool("p", &b);
        map.get_string("p", &s);
        map.get_integer("p", &i);
        map.get_float("p", &f);
        const std::string type = c.type;
        if (type == "bool") got = b ? "true" : "false";
        // The "=" prefix tells an existing empty string from a getter that left the output as
        // "unset".
        if (type == "string") got = s == "unset" ? "" : "=" + s;
        if (type == "integer") got = std::to_string(i);
        // std::to_string gives six decimals, so only the first three characters are compared.
        if (type == "float") got = std::to_string(f).substr(0, 3);
        // There is no getter for this type word, so has_value is read directly.
        if (type == "colour") got = map.find("p")->has_value ? "value" : "";
        EXPECT_EQ(got, c.expect) << c.type << " " << c.texts.front();
    }
}

TEST(PropertyMap, GettersLeaveOutForWrongTypeOrMissingName) {
    PropertyMap map;
    map.add("speed", "float");
    map.read_param("speed", "3");
    map.add("unset", "integer");
    std::int32_t out = 5;
    map.get_integer("speed", &out);
    map.get_integer("unset", &out);
    map.get_integer("missing", &out);
    // A float read as an integer, a property without a value and an unknown name all leave the
    // output at 5.
    EXPECT_EQ(out, 5);
    bool flag = true;
    map.get_bool("missing", &flag);
    EXPECT_TRUE(flag);
}

TEST(PropertyMap, CopyIsDeepAndSecondAddReplaces) {
    PropertyMap defaults;
    defaults.add("count", "integer");
    defaults.read_param("count", "1");
    // Adding the same name again replaces the entry, so the value 1 is dropped before 12 is read.
    defaults.add("count", "integer");  // replaces: no value any more
    defaults.read_param("count", "12");
    defaults.add("mode", "string")->allowed_values = {"a", "b"};

    // Writes to the copy must not reach the defaults, and the allowed values travel with it.
    PropertyMap copy(defaults);
    copy.read_param("count", "3");
    copy.read_param("mode", "b");
    std::int32_t value = 0;
    defaults.get_integer("count", &value);
    EXPECT_EQ(value, 12);
    copy.get_integer("count", &value);
    EXPECT_EQ(value, 3);
    std::string mode = "unset";
    defaults.get_string("mode", &mode);
    EXPECT_EQ(mode, "unset");
    copy.get_string("mode", &mode);
    EXPECT_EQ(mode, "b");
    EXPECT_EQ(copy.find("mode")->allowed_values.size(), 2u);
}

}  // namespace
