// Empty and tiny XML entries in the archive, for every reader of XML: each
// file is refused with an error naming it, and the reader keeps its
// defaults; nothing reads the bytes an empty entry does not have.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fake_sound.h"
#include "game/game_sound_manager.h"
#include "game/level/level.h"
#include "game_harness.h"
#include "kernel/repository.h"
#include "kernel/results.h"
#include "kernel/setup_script.h"
#include "tools/bod_pack/bod_writer.h"

namespace {

// Archive paths use backslashes, like the paths the readers ask for.
constexpr const char* CONFIG = "data\\levels\\level5.cfg";
constexpr const char* LEVEL = "data\\levels\\level5.lvl";
constexpr const char* SOUNDS = "data\\scripts\\setup\\sound.xml";
constexpr const char* GAME_SCRIPT = "data\\scripts\\setup\\kv_game.xml";
constexpr const char* SERVER_SCRIPT = "data\\scripts\\setup\\kv_server.xml";

class XmlEntries : public GameHarness {
protected:
    // An archive whose entries all hold `text`, except the level
    // configuration when `good_config` is set (so the level file is read).
    void pack(const std::string& text, bool good_config) {
        // The same bytes go into every entry, except the configuration when good_config is set.
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        // The smallest configuration the loader accepts, so it moves on to the level file.
        const std::string config_text = "<level_config/>";
        std::vector<bod_pack::PackEntry> entries = {
            {CONFIG, good_config ? std::vector<std::uint8_t>(config_text.begin(), config_text.end())
                                 : bytes},
            {LEVEL, bytes},
            {SOUNDS, bytes},
            {GAME_SCRIPT, bytes},
            {SERVER_SCRIPT, bytes}};
        std::vector<std::uint8_t> archive;
        std::string error;
        ASSERT_TRUE(bod_pack::build_archive(entries, archive, error)) << error;
        // The archive is written to disk and opened, and USE_BOD makes the repository read entries
        // from it.
        std::ofstream("entries.bod", std::ios::binary)
            .write(reinterpret_cast<const char*>(archive.data()),
                   static_cast<std::streamsize>(archive.size()));
        ASSERT_EQ(g_repository->archive.open("entries.bod"), 0);
        g_repository->USE_BOD = true;
    }

    // Matches the exact failure line the readers log for a file.
    static bool names(const std::string& log, const char* file) {
        return log.find(std::string("FAILD to load ") + file + " setup script") !=
               std::string::npos;
    }
};

TEST_F(XmlEntries, EmptyAndTinyEntriesAreRefusedByEveryReader) {
    // An empty entry, whitespace, an unclosed tag, a byte-order mark alone, one character and one
    // zero byte.
    const std::string texts[] = {"", " \n", "<a", "\xEF\xBB\xBF", "x", std::string(1, '\0')};
    for (const std::string& text : texts) {
        SCOPED_TRACE("entry of " + std::to_string(text.size()) + " bytes: " + text);
        // With a bad configuration the failure names the configuration; with a good one it names
        // the level file.
        for (bool good_config : {false, true}) {
            pack(text, good_config);
            testing::internal::CaptureStderr();
            Level level;
            EXPECT_EQ(level.loader.load("data\\levels\\level5", &level), RESULT_FAIL);
            // Either way the load adds nothing to the root set-up.
            EXPECT_TRUE(level.loader.root()->children.empty());
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_TRUE(names(log, good_config ? LEVEL : CONFIG)) << log;
        }

        testing::internal::CaptureStderr();
        FakeSoundOutput output;
        GameSoundManager sounds;
        sounds.set_output(&output);
        sounds.load_sounds(SOUNDS);
        sounds.load_contact_rules(SOUNDS);
        GameSetup game;
        ServerSetup server;
        EXPECT_EQ(game.load(GAME_SCRIPT), RESULT_FAIL);
        EXPECT_EQ(server.load(SERVER_SCRIPT), RESULT_FAIL);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(names(log, SOUNDS)) << log;
        EXPECT_TRUE(names(log, GAME_SCRIPT)) << log;
        EXPECT_TRUE(names(log, SERVER_SCRIPT)) << log;
        EXPECT_TRUE(sounds.aliases.empty());
        EXPECT_TRUE(sounds.rules.empty());
        // Both setups keep their defaults: title and width, and a null document.
        EXPECT_EQ(game.title, "Zorel Engine");
        EXPECT_EQ(game.width, 640);
        EXPECT_EQ(server.document, nullptr);
    }
}

}  // namespace
