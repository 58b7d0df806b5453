/*
 * Checks how the render module turns settings.cfg into repository variables, and how it treats
 * start-up files that are not regular files. The first test feeds encoded records, or no file,
 * through read_render_settings and publish_render_settings, then reads back the resolution,
 * tutorial flag, render path and texture quality. The second test builds each odd file kind for
 * settings.cfg and tex_sizes.cfg and checks the defaults and the logged lines. Each case runs in
 * its own scratch folder and repository, so no file or variable carries over.
 */
#include "render/render_settings.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "launcher/settings_file.h"
#include "render/texture_size_table.h"
#include "render_test_util.h"
#include "tests/fixtures/odd_files.h"

namespace {

using render_test::RepositoryScope;
using render_test::ScratchFolder;

struct SettingsCase {
    const char* name;
    std::vector<std::uint8_t> bytes;  // empty: no file at all
    std::uint32_t width, height;
    bool tutorial;
    std::uint32_t path, quality;
};

// Encodes a record with the launcher's own encoder, so the bytes match what the launcher writes.
// The arguments are the tutorial flag, path, resolution index and quality.
std::vector<std::uint8_t> record(std::uint8_t tutorial, std::int32_t path, std::int32_t resolution,
                                 std::int32_t quality) {
    launcher::SettingsFile s{tutorial, path, resolution, quality};
    auto bytes = launcher::encode_settings(s);
    return {bytes.begin(), bytes.end()};
}

TEST(RenderSettings, PublishesTheFileOrTheDefaults) {
    std::vector<std::uint8_t> cut = record(0, 0, 4, 2);
    cut.resize(6);  // the tutorial byte and the render path, and one byte of the resolution
    // Resolution index 0, 1 and 4 give 640 by 480, 800 by 600 and 1600 by 1200, while 5 and -1
    // fall back to 1024 by 768. Paths below 0 become 0. Quality is published unchecked, so -3
    // reads back as 0xFFFFFFFD. The cut record keeps its tutorial byte and path but takes the
    // default resolution and quality.
    const SettingsCase cases[] = {
        {"no file", {}, 1024, 768, true, 1, 1},
        {"full record", record(0, 0, 4, 2), 1600, 1200, false, 0, 2},
        {"resolution 5", record(1, 1, 5, 0), 1024, 768, true, 1, 0},
        {"resolution -1", record(1, 1, -1, 0), 1024, 768, true, 1, 0},
        {"quality 9 kept", record(1, 2, 0, 9), 640, 480, true, 2, 9},
        {"path -1 raised to the first path", record(1, -1, 1, 1), 800, 600, true, 0, 1},
        {"path below every path", record(1, INT32_MIN, 1, -3), 800, 600, true, 0, 0xFFFFFFFDu},
        {"cut short", cut, 1024, 768, false, 0, 1},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        RepositoryScope scope;
        if (!c.bytes.empty()) render_test::write_file("settings.cfg", c.bytes);
        publish_render_settings(read_render_settings("settings.cfg"), scope.repository);
        // Each output starts at a value other than the expected one, so a variable that is never
        // written fails the check.
        std::uint32_t width = 0, height = 0, path = 7, quality = 7;
        bool tutorial = !c.tutorial;
        scope.repository.get_number("Render - Resolution X", &width);
        scope.repository.get_number("Render - Resolution Y", &height);
        scope.repository.get_bool("Engine - Tutorial", &tutorial);
        scope.repository.get_number("Render - Renderpath", &path);
        scope.repository.get_number("Render - TextureQuality", &quality);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(tutorial, c.tutorial);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(quality, c.quality);
    }
}

// A pipe, folder or device in place of either file read at render start-up
// must neither block nor be read: the defaults stand, and a line names the
// file. A link to a real file is read as the file.
TEST(RenderSettings, FilesThatAreNotRegularGiveTheDefaultsAndALine) {
    const std::vector<std::uint8_t> settings = record(0, 0, 4, 2);
    // One size-table row: the name "a.dds", then the first byte of each 4-byte size after the path
    // field set to 16, giving 16 by 16.
    std::string size_row(TEX_SIZE_RECORD_BYTES, '\0');
    size_row.replace(0, 5, "a.dds");
    size_row[TEX_SIZE_PATH_BYTES] = 16;
    size_row[TEX_SIZE_PATH_BYTES + 4] = 16;
    for (const fixtures::OddFileCase& c : fixtures::odd_file_cases()) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        RepositoryScope scope;
        ASSERT_TRUE(fixtures::make_odd_file("settings.cfg", c.kind,
                                            std::string(settings.begin(), settings.end())));
        ASSERT_TRUE(fixtures::make_odd_file("tex_sizes.cfg", c.kind, size_row));
        ::testing::internal::CaptureStderr();
        const RenderSettings read = read_render_settings("settings.cfg");
        TextureSizeTable table;
        table.read_file("tex_sizes.cfg");
        const std::string log = ::testing::internal::GetCapturedStderr();
        // For a readable kind, such as a link to a real file, both files load as usual and nothing
        // goes to stderr.
        if (c.readable) {
            EXPECT_EQ(read.resolution_index, 4);
            EXPECT_EQ(table.size(), 1u);
            EXPECT_TRUE(log.empty()) << log;
            continue;
        }
        // Otherwise neither file is read: settings keep the default resolution and render path 1,
        // the size table stays empty, and each file gets its own line.
        EXPECT_EQ(read.resolution_index, DEFAULT_RESOLUTION_INDEX);
        EXPECT_EQ(read.render_path, 1);
        EXPECT_EQ(table.size(), 0u);
        EXPECT_NE(log.find("\"settings.cfg\" is not a regular file; using the default settings"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("\"tex_sizes.cfg\" is refused: it is not a regular file"),
                  std::string::npos)
            << log;
    }
}

}  // namespace
