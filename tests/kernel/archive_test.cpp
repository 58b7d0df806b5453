// The data archive: look-ups by folded name, the cache of whole files, and
// archives damaged in every way the reader must survive.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/bod_archive.h"
#include "kernel/data_file.h"
#include "kernel/factory.h"
#include "kernel/repository.h"
#include "tests/kernel/kernel_fixture.h"
#include "tools/bod_pack/bod_writer.h"

namespace {

namespace fs = std::filesystem;

// Turns text into the byte vector that archive entries and file reads are compared against.
std::vector<std::uint8_t> bytes_of(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Each test gets its own temporary folder, named from the run's random seed and the test's name,
// so separate tests and runs never share files.
class ArchiveTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        folder = fs::temp_directory_path() /
                 ("zorels_archive_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override {
        KernelTest::TearDown();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Writes the bytes to a file in the test folder, replacing any file of that name, and returns
    // the path for open.
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // Builds an archive from the entries with the pack tool's writer. A failed build is reported
    // with its error text, and whatever was built is still written.
    std::string pack(const std::vector<bod_pack::PackEntry>& entries, const std::string& name = "a.bod") {
        std::vector<std::uint8_t> archive;
        std::string error;
        EXPECT_TRUE(bod_pack::build_archive(entries, archive, error)) << error;
        return write(name, archive);
    }

    fs::path folder;
};

TEST_F(ArchiveTest, OpenAndLookUpErrorCodes) {
    BodArchive missing;
    EXPECT_EQ(missing.open((folder / "none.bod").string()), BOD_ERROR_OPEN_FAILED);
    // A look-up on an archive that was never opened must leave the output size as it was.
    std::uint32_t size = 77;
    EXPECT_EQ(missing.get_file_size("x", &size), BOD_ERROR_NOT_OPEN);
    EXPECT_EQ(size, 77u);

    BodArchive empty;
    // An archive with no entries still opens; look-ups on it report not found rather than not
    // open.
    EXPECT_EQ(empty.open(pack({})), 0);
    EXPECT_EQ(empty.get_file_size("x", &size), BOD_ERROR_NOT_FOUND);
    EXPECT_EQ(empty.find_entry("x", nullptr), BOD_ERROR_NOT_FOUND);
}

TEST_F(ArchiveTest, ReadsByFoldedNameFirstEntryWins) {
    // The first two entries share a name, and one stored name keeps a capital letter.
    const std::string path = pack({{"data\\scripts\\x.xml", bytes_of("first")},
                                   {"data\\scripts\\x.xml", bytes_of("second!")},
                                   {"data\\Upper.txt", bytes_of("never")},
                                   {"data\\empty", {}}});
    BodArchive archive;
    ASSERT_EQ(archive.open(path), 0);

    std::uint32_t size = 0;
    // Size and read fold the query's case and separators, so this reaches the first of the two
    // duplicates, 5 bytes long.
    EXPECT_EQ(archive.get_file_size("DATA/Scripts/X.XML", &size), 0);
    EXPECT_EQ(size, 5u);
    std::vector<std::uint8_t> buffer(size);
    EXPECT_EQ(archive.read_file("DATA/Scripts/X.XML", buffer.data()), 0);
    EXPECT_EQ(buffer, bytes_of("first"));
    // find_entry compares the query as passed.
    EXPECT_EQ(archive.find_entry("DATA/Scripts/X.XML", nullptr), BOD_ERROR_NOT_FOUND);
    EXPECT_EQ(archive.find_entry("data\\scripts\\x.xml", nullptr), 0);
    // A stored capital can never be reached through the folding reads.
    EXPECT_EQ(archive.get_file_size("data\\Upper.txt", &size), BOD_ERROR_NOT_FOUND);

    // Reading an empty entry succeeds without writing to the buffer, so the sentinel byte stays
    // 0xAB.
    std::uint8_t untouched = 0xAB;
    EXPECT_EQ(archive.read_file("data/empty", &untouched), 0);
    EXPECT_EQ(untouched, 0xAB);
    // A 300-character name is longer than the 256-byte name field, so it can match no entry.
    EXPECT_EQ(archive.find_entry(std::string(300, 'a'), nullptr), BOD_ERROR_NOT_FOUND);
}

TEST_F(ArchiveTest, DamagedArchivesNeverReadPastTheFile) {
    std::vector<std::uint8_t> good;
    std::string error;
    ASSERT_TRUE(bod_pack::build_archive({{"data\\a", bytes_of("abcdef")}, {"data\\b", bytes_of("xyz")}},
                                        good, error));
    // The damage cases use this layout. The entry count sits at byte 64, and directory entries
    // start at 68 and are 264 bytes apart. Each entry is a 256-byte name, a 4-byte offset at +256
    // and a 4-byte size at +260.
    const std::size_t entry0 = 68, entry1 = 68 + 264;
    // Stores v little-endian, lowest byte first.
    auto put_u32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };

    // open_result is the expected open code, and the two flags say whether each entry must still
    // be sized and read.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int open_result;
        bool a_readable;
        bool b_readable;
    };
    std::vector<Case> cases;
    cases.push_back({"intact", good, 0, true, true});
    // Forty bytes do not even hold the header, so the open fails.
    cases.push_back({"truncated header", std::vector<std::uint8_t>(good.begin(), good.begin() + 40),
                     BOD_ERROR_OPEN_FAILED, false, false});
    {
        auto b = good;
        // A count of 0x7FFFFFFF entries needs far more bytes than the file has, so open refuses
        // the whole archive.
        put_u32(b, 64, 0x7FFFFFFF);
        cases.push_back({"count larger than the file holds", b, BOD_ERROR_OPEN_FAILED, false, false});
    }
    {
        // Cuts the second directory entry after 100 of its 264 bytes, which fails the open
        // although the first entry is whole.
        auto b = std::vector<std::uint8_t>(good.begin(), good.begin() + entry1 + 100);
        cases.push_back({"directory cut short", b, BOD_ERROR_OPEN_FAILED, false, false});
    }
    {
        auto b = good;
        // A bad offset or size damages only its own entry: open succeeds, that entry refuses to
        // read, and the other still reads.
        put_u32(b, entry0 + 256, static_cast<std::uint32_t>(b.size() + 10));
        cases.push_back({"offset past the end", b, 0, false, true});
    }
    {
        auto b = good;
        put_u32(b, entry1 + 260, 0xFFFFFFF0u);
        cases.push_back({"size past the end", b, 0, true, false});
    }
    {
        auto b = good;
        // 0x80000010 is negative when read as a signed 32-bit offset, and the test expects only
        // entry a to be refused.
        put_u32(b, entry0 + 256, 0x80000010u);
        cases.push_back({"offset beyond signed range", b, 0, false, true});
    }
    {
        auto b = good;
        // Filling a's whole name field with 'q' makes that entry unreachable, while b still reads.
        std::memset(b.data() + entry0, 'q', 256);  // no terminator
        cases.push_back({"unterminated name", b, 0, false, true});
    }
    {
        auto b = good;
        put_u32(b, 64, 0xFFFFFFFFu);  // -1: no entries
        // A count that reads as -1 opens as an archive with no entries, so neither name is found.
        cases.push_back({"negative count", b, 0, false, false});
    }

    for (const Case& c : cases) {
        BodArchive archive;
        // Every case reuses damaged.bod, overwritten each time; the 16-byte buffer covers both
        // payloads of 6 and 3 bytes.
        EXPECT_EQ(archive.open(write("damaged.bod", c.bytes)), c.open_result) << c.what;
        std::uint32_t size = 0;
        std::vector<std::uint8_t> buffer(16);
        // An entry counts as readable only if both its size look-up and its read succeed.
        EXPECT_EQ(archive.get_file_size("data\\a", &size) == 0 &&
                      archive.read_file("data\\a", buffer.data()) == 0,
                  c.a_readable)
            << c.what;
        EXPECT_EQ(archive.get_file_size("data\\b", &size) == 0 &&
                      archive.read_file("data\\b", buffer.data()) == 0,
                  c.b_readable)
            << c.what;
    }
}

TEST_F(ArchiveTest, FileDataIsReadOnceAndKept) {
    const std::string path = pack({{"data\\sounds\\a.wav", bytes_of("RIFF1234")}});
    bind_repository();
    ASSERT_EQ(g_repository->archive.open(path), 0);
    // The first request for a name returns a pointer to the whole file's bytes in memory.
    const std::uint8_t* first = g_repository->get_file_data("data\\sounds\\a.wav");
    ASSERT_NE(first, nullptr);
    // Overwrite the archive on disk: a second call must not read again.
    std::vector<std::uint8_t> changed;
    std::string error;
    ASSERT_TRUE(bod_pack::build_archive({{"data\\sounds\\a.wav", bytes_of("XXXXXXXX")}}, changed, error));
    write("a.bod", changed);
    // The same pointer and the old bytes come back, so the data was kept from the first read and
    // not read again from the changed file.
    EXPECT_EQ(g_repository->get_file_data("data\\sounds\\a.wav"), first);
    EXPECT_EQ(std::memcmp(first, "RIFF1234", 8), 0);
    // A name not in the archive yields a null pointer.
    EXPECT_EQ(g_repository->get_file_data("data\\sounds\\missing.wav"), nullptr);
}

TEST_F(ArchiveTest, DataFilesComeFromTheArchiveOrLooseFilesAlike) {
    const std::string path = pack({{"data\\scripts\\setup\\kv_game.xml", bytes_of("<game/>")}});
    bind_repository();
    ASSERT_EQ(g_repository->archive.open(path), 0);
    // With USE_BOD set, load_data_file reads through the archive, and the mixed-case name below
    // folds to the stored entry.
    g_repository->USE_BOD = true;

    std::vector<std::uint8_t> out;
    EXPECT_TRUE(load_data_file("Data\\Scripts\\Setup\\KV_GAME.xml", out));
    EXPECT_EQ(out, bytes_of("<game/>"));
    // A reader's own limit holds before anything is read.
    bool too_large = false;
    // The 7-byte entry against a limit of 6 fails with too_large set and out left empty. A limit
    // of 7 is enough, so the limit allows a size equal to it.
    EXPECT_FALSE(load_data_file("data\\scripts\\setup\\kv_game.xml", out, 6, &too_large));
    EXPECT_TRUE(too_large);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(load_data_file("data\\scripts\\setup\\kv_game.xml", out, 7, &too_large));
    EXPECT_FALSE(too_large);
    // A path with .. is refused even though it would lead back to the same file, and out is left
    // empty.
    EXPECT_FALSE(load_data_file("data\\scripts\\..\\scripts\\setup\\kv_game.xml", out));
    EXPECT_TRUE(out.empty());

    // Loose files: the same name, folded, under the working folder.
    const fs::path previous = fs::current_path();
    fs::create_directories(folder / "data" / "levels");
    write("data/levels/l.cfg", bytes_of("loose"));
    fs::current_path(folder);
    g_repository->USE_BOD = false;
    // The upper-case name folds to the lower-case path written on disk.
    EXPECT_TRUE(load_data_file("DATA\\Levels\\L.CFG", out));
    EXPECT_EQ(out, bytes_of("loose"));
    // Five loose bytes over a limit of 4 fail the same way as an archive entry does.
    EXPECT_FALSE(load_data_file("data\\levels\\l.cfg", out, 4, &too_large));
    EXPECT_TRUE(too_large);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(load_data_file("data\\levels\\none.cfg", out));
    fs::current_path(previous);
}

TEST(DataNameTest, FoldsSeparatorsAndCaseAndRefusesEscapes) {
    const struct {
        const char* name;
        const char* folded;  // null: refused
    } cases[] = {
        {"data\\scripts\\setup\\kv_game.xml", "data/scripts/setup/kv_game.xml"},
        {"Data/Shaders/default/Bloom.fx", "data/shaders/default/bloom.fx"},
        {"data\\\\levels\\.\\level5.lvl", "data/levels/level5.lvl"},
        {"..\\x", nullptr},
        {"data/../../etc/passwd", nullptr},
        {"/etc/passwd", nullptr},
        {"\\x", nullptr},
        {"C:\\x", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // A null folded value means the name must be refused; value_or gives readable output if a
        // name expected to fold is refused instead.
        auto folded = data_lookup_name(c.name);
        if (c.folded == nullptr)
            EXPECT_FALSE(folded.has_value()) << c.name;
        else
            EXPECT_EQ(folded.value_or("<refused>"), c.folded) << c.name;
    }
    // An embedded NUL, kept by giving the view an explicit length of 3, must be refused.
    EXPECT_FALSE(data_lookup_name(std::string_view("a\0b", 3)).has_value());
}

}  // namespace
