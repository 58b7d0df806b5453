/*
 * Checks the settings record on disk. The tests cover its thirteen-byte encoding and decoding that
 * takes only whole fields from short files and ignores anything after a full record. They also
 * cover the results for missing and unreadable files, a write that goes through a temporary file,
 * and list_text's answer for indices outside a list.
 */
#include "launcher/settings_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "launcher/setting_lists.h"
#include "tests/fixtures/temp_folder.h"

namespace {

using launcher::SettingsFile;
using launcher::SettingsReadResult;
using Bytes = std::vector<unsigned char>;

// The encoding of SettingsFile{}, whose fields, decoded from an empty file, are 1, 1, 2, 1.
const Bytes DEFAULT_BYTES = {0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00,
                             0x00, 0x00, 0x01, 0x00, 0x00, 0x00};

TEST(SettingsFile, DefaultsWriteTheThirteenDefaultBytes) {
    TempFolder folder;
    ASSERT_TRUE(launcher::write_settings_file(folder.file("settings.cfg"), SettingsFile{}));
    EXPECT_EQ(folder.read("settings.cfg"), DEFAULT_BYTES);
}

TEST(SettingsFile, RoundTripKeepsEveryValueIncludingOnesOutsideTheLists) {
    TempFolder folder;
    SettingsFile written{0xFE, -1, INT_MAX, INT_MIN};
    ASSERT_TRUE(launcher::write_settings_file(folder.file("settings.cfg"), written));
    // The layout shows here: one byte for show_tutorial, then three four-byte two's-complement
    // fields, low byte first, so -1 is FF FF FF FF, INT_MAX ends in 7F and INT_MIN is 00 00 00 80.
    EXPECT_EQ(folder.read("settings.cfg"), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                  0x7F, 0x00, 0x00, 0x00, 0x80}));

    SettingsFile read;
    EXPECT_EQ(launcher::read_settings_file(folder.file("settings.cfg"), read),
              SettingsReadResult::OK);
    EXPECT_EQ(read, written);
}

struct DecodeCase {
    const char* name;
    Bytes bytes;
    SettingsFile expected;
    SettingsReadResult result;
};

class SettingsDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(SettingsDecode, TakesOnlyWholeFieldsAndKeepsDefaultsForTheRest) {
    const DecodeCase& c = GetParam();
    TempFolder folder;
    folder.write("settings.cfg", c.bytes);
    SettingsFile settings;
    EXPECT_EQ(launcher::read_settings_file(folder.file("settings.cfg"), settings), c.result);
    EXPECT_EQ(settings, c.expected);
}

// The fields occupy bytes 0, 1 to 4, 5 to 8 and 9 to 12. Twelve bytes end inside the last field,
// so resolution 3 is taken while texture keeps 1, and any file under thirteen bytes reports SHORT.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsDecode,
    testing::Values(
        DecodeCase{"empty", {}, {1, 1, 2, 1}, SettingsReadResult::SHORT},
        DecodeCase{"tutorial_only", {0x00}, {0, 1, 2, 1}, SettingsReadResult::SHORT},
        DecodeCase{"five_zero_bytes", {0, 0, 0, 0, 0}, {0, 0, 2, 1}, SettingsReadResult::SHORT},
        // Half of the resolution field: it keeps its default rather than
        // mixing file bytes with default bytes.
        DecodeCase{
            "cut_inside_a_field", {0, 0, 0, 0, 0, 4, 0}, {0, 0, 2, 1}, SettingsReadResult::SHORT},
        DecodeCase{"twelve_bytes",
                   {1, 2, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0},
                   {1, 2, 3, 1},
                   SettingsReadResult::SHORT},
        DecodeCase{"resolution_nine",
                   {1, 1, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0},
                   {1, 1, 9, 1},
                   SettingsReadResult::OK},
        // Anything past the record is not ours to read.
        DecodeCase{"longer_file",
                   {0, 1, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB, 0xCC},
                   {0, 1, 4, 2},
                   SettingsReadResult::OK}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(SettingsFile, MissingOrUnreadableFileLeavesEveryDefault) {
    TempFolder folder;
    SettingsFile settings{0, 7, 7, 7};
    const SettingsFile before = settings;
    EXPECT_EQ(launcher::read_settings_file(folder.file("none.cfg"), settings),
              SettingsReadResult::MISSING);
    // MISSING leaves every field as the caller set it, here 0, 7, 7, 7, rather than resetting it
    // to SettingsFile{}.
    EXPECT_EQ(settings, before);

    // A folder where the file should be opens but cannot be read.
    std::filesystem::create_directory(folder.file("settings.cfg"));
    EXPECT_EQ(launcher::read_settings_file(folder.file("settings.cfg"), settings),
              SettingsReadResult::UNREADABLE);
    EXPECT_EQ(settings, before);
}

TEST(SettingsFile, WriteReportsAFileThatCannotBeCreated) {
    TempFolder folder;
    // A parent folder that does not exist makes the write return false.
    EXPECT_FALSE(launcher::write_settings_file(folder.file("no_such_folder/settings.cfg"), {}));
}

// The record goes to a file beside the old one first: when that cannot be
// made, the old choices stay whole rather than cut to nothing.
TEST(SettingsFile, AFailedWriteLeavesTheEarlierFileWhole) {
    TempFolder folder;
    const SettingsFile earlier{0, 0, 4, 2};
    ASSERT_TRUE(launcher::write_settings_file(folder.file("settings.cfg"), earlier));
    const Bytes before = folder.read("settings.cfg");
    // The temporary name is taken by a folder, so the new record has nowhere to go.
    std::filesystem::create_directory(folder.file("settings.cfg.tmp"));
    // With the temporary name taken, the write returns false and the record already on disk keeps
    // its bytes.
    EXPECT_FALSE(launcher::write_settings_file(folder.file("settings.cfg"), SettingsFile{}));
    EXPECT_EQ(folder.read("settings.cfg"), before);
    std::filesystem::remove(folder.file("settings.cfg.tmp"));
    ASSERT_TRUE(launcher::write_settings_file(folder.file("settings.cfg"), SettingsFile{}));
    EXPECT_EQ(folder.read("settings.cfg"), DEFAULT_BYTES);
    // A successful write leaves no temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.file("settings.cfg.tmp")));
}

TEST(SettingsFile, WriteReplacesALongerFile) {
    TempFolder folder;
    folder.write("settings.cfg", Bytes(40, 0xEE));
    ASSERT_TRUE(launcher::write_settings_file(folder.file("settings.cfg"), SettingsFile{}));
    // Forty bytes shrink to the thirteen of the record, with no old tail left after it.
    EXPECT_EQ(folder.read("settings.cfg"), DEFAULT_BYTES);
}

TEST(SettingLists, StoredValuesOutsideAListHaveNoText) {
    EXPECT_STREQ(launcher::list_text(launcher::RESOLUTION_TABLE, 2), "1024x768");
    // RENDERING_MODE_NAMES holds a third name at index 2 although the dialog offers only two;
    // index 5 lies past the five resolutions.
    EXPECT_STREQ(launcher::list_text(launcher::RENDERING_MODE_NAMES, 2), "Quality");
    for (std::int32_t outside : {-1, 3, 9, INT_MAX, INT_MIN})
        EXPECT_EQ(launcher::list_text(launcher::TEXTURE_QUALITY_NAMES, outside), nullptr)
            << outside;
    EXPECT_EQ(launcher::list_text(launcher::RESOLUTION_TABLE, 5), nullptr);
}

}  // namespace
