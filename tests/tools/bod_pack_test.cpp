// The archive packer refuses what the game could not read back: names that do
// not fit a directory entry, and two files that fold to one stored name.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/bod_pack/bod_writer.h"

namespace {

namespace fs = std::filesystem;

// 64 banner bytes plus the 4-byte entry count, matching the archive writer's layout.
constexpr std::size_t DIRECTORY_AT = 68;  // banner and entry count
// Each directory entry's name field is 256 bytes, so a name of at most 255 characters leaves room
// for a zero.
constexpr std::size_t NAME_SIZE = 256;

// Each test gets a fresh folder under the temp directory named by process id and test name, so
// tests never share files; TearDown removes it and ignores any error.
class BodPackTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("zorels_bod_pack_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Creates the parent folders and writes the text as the file's whole contents.
    void put(const fs::path& relative, const std::string& text) {
        const fs::path path = folder / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Runs the packer program on folder/data; its exit status.
    int run_packer(const fs::path& archive, const fs::path& sizes) {
        // BOD_PACK_PROGRAM gives the packer's path; the arguments pack folder "data" under the
        // test folder as root.
        const std::string program = BOD_PACK_PROGRAM, root = folder.string();
        std::vector<std::string> args = {program, archive.string(), sizes.string(), root, "data"};
        std::vector<char*> argv;
        // argv points into the args strings, so args must live until posix_spawn returns.
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The packer's output goes to /dev/null so that it does not clutter the test log.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int status = 0;
        // -1 covers both a failed spawn and a child that did not exit normally, so it cannot be
        // confused with the packer's own statuses of 0 and 1.
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    fs::path folder;
};

TEST_F(BodPackTest, EntryNamesUpTo255CharactersAreStoredTerminated) {
    struct Case {
        std::size_t length;
        bool fits;
    };
    // Lengths 0, 256 and 300 are refused with an error and an empty archive; 1 and 255 fit.
    for (const Case& c :
         {Case{0, false}, Case{1, true}, Case{255, true}, Case{256, false}, Case{300, false}}) {
        SCOPED_TRACE(c.length);
        const std::string name(c.length, 'n');
        std::vector<std::uint8_t> archive;
        std::string error;
        EXPECT_EQ(bod_pack::build_archive({{name, {1, 2, 3}}}, archive, error), c.fits);
        if (!c.fits) {
            EXPECT_FALSE(error.empty());
            EXPECT_TRUE(archive.empty());
            continue;
        }
        ASSERT_GE(archive.size(), DIRECTORY_AT + NAME_SIZE);
        // Reading the name as a C string stops at the first zero, so equality shows the name is
        // stored and terminated inside its field.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(archive.data() + DIRECTORY_AT)), name);
    }
}

TEST_F(BodPackTest, FilesFoldingToOneStoredNameAreRefused) {
    // Both paths fold to data\sounds\hit.wav, and the error must name that stored form.
    put("data/sounds/Hit.WAV", "upper");
    put("data/sounds/hit.wav", "lower");
    std::vector<bod_pack::PackEntry> entries;
    std::string error;
    EXPECT_FALSE(bod_pack::collect_files(folder.string(), "data", entries, error));
    EXPECT_NE(error.find("data\\sounds\\hit.wav"), std::string::npos) << error;
}

TEST_F(BodPackTest, SameNameUnderASecondRootIsRefused) {
    // The hand-written data and the generated content are packed under one
    // "data" folder from two roots; neither may shadow the other.
    put("hand/data/models/post_tbn.x", "hand");
    put("made/data/models/post_tbn.x", "made");
    put("made/data/models/crate_tbn.x", "made");
    std::vector<bod_pack::PackEntry> entries;
    std::string error;
    ASSERT_TRUE(bod_pack::collect_files((folder / "hand").string(), "data", entries, error))
        << error;
    // The second call appends to the same entries, so it sees the names taken by the first root.
    EXPECT_FALSE(bod_pack::collect_files((folder / "made").string(), "data", entries, error));
    EXPECT_NE(error.find("data\\models\\post_tbn.x"), std::string::npos) << error;

    // Packing one folder twice is the same mistake.
    entries.clear();
    ASSERT_TRUE(bod_pack::collect_files((folder / "made").string(), "data", entries, error));
    EXPECT_FALSE(bod_pack::collect_files((folder / "made").string(), "data", entries, error));
}

TEST_F(BodPackTest, ProgramWritesNothingForATreeItCannotPack) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        int status;
    };
    // 251 + 4 = 255 characters; with "data\" in front the stored name is 260, past the 255 an
    // entry can hold.
    const std::string long_name = std::string(251, 'x') + ".txt";  // "data\" makes 260
    const Case cases[] = {
        {"a tree that packs", {"data/a.txt", "data/sub/b.dds"}, 0},
        {"a case clash", {"data/a.txt", "data/A.txt"}, 1},
        {"a name too long for an entry", {"data/a.txt", "data/" + long_name}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder / "data");
        for (const std::string& file : c.files) put(file, file);
        const fs::path archive = folder / "kelvane.bod", sizes = folder / "tex_sizes.cfg";
        fs::remove(archive);
        fs::remove(sizes);
        EXPECT_EQ(run_packer(archive, sizes), c.status);
        // On status 0 both files exist; on status 1 neither does, and no ".part" file is left
        // behind.
        EXPECT_EQ(fs::exists(archive), c.status == 0);
        EXPECT_EQ(fs::exists(sizes), c.status == 0);
        EXPECT_FALSE(fs::exists(archive.string() + ".part"));
    }
}

}  // namespace
