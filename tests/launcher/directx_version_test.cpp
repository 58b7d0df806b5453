/*
 * Tests how a DirectX version is turned into one 32-bit number and into text, and how 64-bit file
 * versions built by file_version compare. query_directx_version reads a FakeVersionSource, which
 * supplies diagnostics, a system folder and a map of file paths to versions. When the diagnostics
 * give no letter, guess_version_from_files probes the files in that folder, and the last probe row
 * that matches sets major, minor and letter.
 */
#include "launcher/directx_version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "fake_version_source.h"

namespace {

using launcher::file_version;
using launcher::VersionResult;

// Major sits above bit 16, minor in bits 8 to 15, and the letter in the low byte, with 'a' to 'z'
// in either case as 1 to 26 and a space as 0. For example, 10.2z gives 0x0A << 16 | 2 << 8 | 26 =
// 0x000A021A.
TEST(DirectXVersion, PackingTable) {
    struct Case {
        std::uint32_t major, minor;
        char letter;
        std::uint32_t packed;
    };
    const Case cases[] = {
        {9, 0, 'c', 0x00090003}, {9, 0, 'b', 0x00090002}, {9, 0, 'C', 0x00090003},
        {9, 0, ' ', 0x00090000}, {8, 1, 'a', 0x00080101}, {10, 2, 'z', 0x000A021A},
        {0, 0, ' ', 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(launcher::pack_directx_version(c.major, c.minor, c.letter), c.packed)
            << c.major << "." << c.minor << c.letter;
    // The minimum equals the packing of 9.0c.
    EXPECT_EQ(launcher::MIN_DIRECTX_VERSION, 0x00090003u);
}

// file_version takes four parts. The comparison gives -1, 0 or 1 and decides on the first two
// parts before the last two, so 4.7.FFFF.FFFF is still below 4.8.0.0.
TEST(DirectXVersion, CompareDecidesOnTheHighHalfFirst) {
    EXPECT_EQ(launcher::compare_versions(file_version(4, 8, 0, 400), file_version(4, 8, 0, 400)),
              0);
    EXPECT_EQ(launcher::compare_versions(file_version(4, 8, 0, 401), file_version(4, 8, 0, 400)),
              1);
    EXPECT_EQ(
        launcher::compare_versions(file_version(4, 7, 0xFFFF, 0xFFFF), file_version(4, 8, 0, 0)),
        -1);
    EXPECT_EQ(launcher::compare_versions(file_version(5, 0, 0, 0), file_version(4, 0xFFFF, 9, 9)),
              1);
}

// The diagnostics' letter "C" is packed as 3 and written lowercase in "9.0c".
TEST(DirectXVersion, QueryGivesPackedAndTextFromTheDiagnostics) {
    FakeVersionSource source;
    source.diagnostics = {9, 0, "C"};
    std::uint32_t packed = 0;
    char text[10];
    ASSERT_EQ(launcher::query_directx_version(source, &packed, text, sizeof text),
              VersionResult::OK);
    EXPECT_EQ(packed, 0x00090003u);
    EXPECT_STREQ(text, "9.0c");

    // Outputs may be left out; the text is cut to the room given.
    EXPECT_EQ(launcher::query_directx_version(source, nullptr, nullptr, 10), VersionResult::OK);
    char small[4];
    std::memset(small, 'x', sizeof small);
    // A size of 3 holds two characters plus the terminator, giving "9.". The fourth byte keeps its
    // 'x', so nothing is written past the size given.
    ASSERT_EQ(launcher::query_directx_version(source, nullptr, small, 3), VersionResult::OK);
    EXPECT_STREQ(small, "9.");
    EXPECT_EQ(small[3], 'x');
    char untouched = 'x';
    // With a size of 0, not even a terminator is written.
    ASSERT_EQ(launcher::query_directx_version(source, nullptr, &untouched, 0), VersionResult::OK);
    EXPECT_EQ(untouched, 'x');
}

// With an empty letter, the result comes from the file probes: a readable d3d9.dll gives 9.0 with
// no letter, which packs like a space.
TEST(DirectXVersion, AnEmptyLetterLeavesTheDecisionToTheFileProbes) {
    FakeVersionSource source;
    source.diagnostics = {9, 0, ""};
    source.system_directory = "/sys32";
    source.files["/sys32/d3d9.dll"] = file_version(5, 3, 0, 1);
    std::uint32_t packed = 1;
    char text[10];
    ASSERT_EQ(launcher::query_directx_version(source, &packed, text, sizeof text),
              VersionResult::OK);
    EXPECT_EQ(packed, 0x00090000u);
    EXPECT_STREQ(text, "9.0");
}

// With no system folder, every probe finds nothing, yet the call returns OK with 0.0 and a space.
TEST(DirectXVersion, ProbesFindNothingWithoutASystemFolder) {
    FakeVersionSource source;  // no diagnostics, no system folder: this platform's files
    std::uint32_t major = 7, minor = 7;
    char letter = 'q';
    EXPECT_EQ(launcher::guess_version_from_files(source, &major, &minor, &letter),
              VersionResult::OK);
    EXPECT_EQ(major, 0u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(letter, ' ');
}

// Each case places its files under /sys32. The outputs start at 99 and '?', so each case shows
// they were overwritten. The ddraw rows show that 5.1.2258.399 gives 7.0 and 5.1.2258.400 gives
// 8.0. A d3d9.dll with version 0 still counts, so the file only has to be readable.
TEST(DirectXVersion, ProbeTable) {
    struct Case {
        const char* name;
        std::map<std::string, std::uint64_t> files;
        std::uint32_t major, minor;
        char letter;
    };
    const Case cases[] = {
        {"nothing readable", {}, 0, 0, ' '},
        {"old ddraw", {{"ddraw.dll", file_version(4, 3, 0, 1096)}}, 2, 0, ' '},
        {"ddraw 4.x branch", {{"ddraw.dll", file_version(4, 8, 0, 400)}}, 8, 0, ' '},
        {"ddraw 5.x below", {{"ddraw.dll", file_version(5, 1, 2258, 399)}}, 7, 0, ' '},
        {"ddraw 5.x branch", {{"ddraw.dll", file_version(5, 1, 2258, 400)}}, 8, 0, ' '},
        {"ddraw 6.x passes no two-branch row",
         {{"ddraw.dll", file_version(6, 0, 0, 0)}},
         7,
         0,
         ' '},
        // Every row is tried; the last one that matches decides.
        {"later row wins",
         {{"ddraw.dll", file_version(4, 8, 0, 400)}, {"dinput.dll", file_version(4, 7, 0, 716)}},
         8,
         0,
         ' '},
        {"d3d8 8.1a",
         {{"ddraw.dll", file_version(5, 1, 2600, 0)}, {"d3d8.dll", file_version(5, 1, 2600, 901)}},
         8,
         1,
         'a'},
        {"d3d8 without ddraw", {{"d3d8.dll", file_version(4, 8, 1, 881)}}, 8, 1, ' '},
        {"mpg2splt 8.1b", {{"mpg2splt.ax", file_version(6, 3, 1, 885)}}, 8, 1, 'b'},
        {"dpnet 8.2", {{"dpnet.dll", file_version(4, 9, 0, 134)}}, 8, 2, ' '},
        {"d3d9 readable", {{"d3d9.dll", 0}, {"dpnet.dll", file_version(4, 9, 0, 134)}}, 9, 0, ' '},
    };
    for (const Case& c : cases) {
        FakeVersionSource source;
        source.system_directory = "/sys32";
        // Paths are joined as "/sys32/" plus the file name, the form the probes look up.
        for (const auto& [file, version] : c.files) source.files["/sys32/" + file] = version;
        std::uint32_t major = 99, minor = 99;
        char letter = '?';
        EXPECT_EQ(launcher::guess_version_from_files(source, &major, &minor, &letter),
                  VersionResult::OK);
        EXPECT_EQ(major, c.major) << c.name;
        EXPECT_EQ(minor, c.minor) << c.name;
        EXPECT_EQ(letter, c.letter) << c.name;
    }
}

}  // namespace
