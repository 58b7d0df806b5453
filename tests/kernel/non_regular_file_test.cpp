// Files that are not regular files where a program expects one: the one
// open helper refuses them without waiting, the archive reader names them,
// and the standard streams survive a reader that has gone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "kernel/bod_archive.h"
#include "kernel/file_read.h"
#include "kernel/standard_streams.h"
#include "tests/fixtures/odd_files.h"
#include "tests/fixtures/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class NonRegularFileTest : public ::testing::TestWithParam<fixtures::OddFileCase> {
protected:
    TempFolder temp;
    const fs::path folder = temp.path();
};

TEST_P(NonRegularFileTest, OnlyARegularFileIsOpenedAndNothingWaits) {
    const fs::path path = folder / "file.bin";
    ASSERT_TRUE(fixtures::make_odd_file(path, GetParam().kind, "kelvane"));
    std::string bytes = "left over";
    const FileReadResult result = read_regular_file(path.string(), bytes, 1024);
    if (GetParam().readable) {
        EXPECT_EQ(result, FileReadResult::OK);
        EXPECT_EQ(bytes, "kelvane");
    } else {
        EXPECT_EQ(result, FileReadResult::NOT_REGULAR);
        EXPECT_TRUE(bytes.empty());
    }
}

TEST_P(NonRegularFileTest, TheArchiveIsRefusedWithItsNameUnlessALinkToAFile) {
    const fs::path path = folder / "kelvane.bod";
    // A header of an empty archive: the banner and an entry count of 0.
    ASSERT_TRUE(fixtures::make_odd_file(path, GetParam().kind, std::string(68, '\0')));
    BodArchive archive;
    ::testing::internal::CaptureStderr();
    const int opened = archive.open(path.string());
    const std::string log = ::testing::internal::GetCapturedStderr();
    if (GetParam().readable) {
        EXPECT_EQ(opened, 0) << log;
        EXPECT_TRUE(archive.is_open());
        return;
    }
    EXPECT_EQ(opened, BOD_ERROR_OPEN_FAILED);
    EXPECT_FALSE(archive.is_open());
    EXPECT_NE(log.find(path.string() + " is not a regular file"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Kinds, NonRegularFileTest, ::testing::ValuesIn(fixtures::odd_file_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileRead, MissingTooLargeAndShortReads) {
    const TempFolder temp;
    const fs::path& folder = temp.path();
    std::string bytes;
    EXPECT_EQ(read_regular_file((folder / "none").string(), bytes, 10), FileReadResult::MISSING);
    // A name that runs through a file, and a link to nothing, are missing too.
    std::FILE* f = std::fopen((folder / "ten").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("0123456789", f);
    std::fclose(f);
    EXPECT_EQ(read_regular_file((folder / "ten" / "x").string(), bytes, 10),
              FileReadResult::MISSING);
    fs::create_symlink(folder / "gone", folder / "dangling");
    EXPECT_EQ(read_regular_file((folder / "dangling").string(), bytes, 10),
              FileReadResult::MISSING);

    EXPECT_EQ(read_regular_file((folder / "ten").string(), bytes, 9), FileReadResult::TOO_LARGE);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(read_regular_file((folder / "ten").string(), bytes, 10), FileReadResult::OK);
    EXPECT_EQ(bytes, "0123456789");

    RegularFile file = RegularFile::open((folder / "ten").string());
    ASSERT_TRUE(file.is_open());
    EXPECT_EQ(file.size(), 10u);
    char tail[4] = {};
    EXPECT_TRUE(file.read_at(7, tail, 3));
    EXPECT_STREQ(tail, "789");
    // Past the end is a failed read, not a short one passed off as whole.
    EXPECT_FALSE(file.read_at(8, tail, 3));
}

// Runs `body` in a child process and gives back how it ended: its exit
// status, or 128 + the signal that ended it.
template <class Body>
int in_child(Body body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(StandardStreams, ALogLineToAPipeWithoutAReaderIsNotFatal) {
    auto write_to_gone_reader = [](bool protect) {
        return in_child([protect] {
            int ends[2];
            if (pipe(ends) != 0) return 2;
            close(ends[0]);
            dup2(ends[1], STDERR_FILENO);
            close(ends[1]);
            if (protect) protect_standard_streams();
            for (int i = 0; i < 3; ++i) std::fprintf(stderr, "a log line\n");
            return 0;
        });
    };
    // The fault this guards against: without it the first line kills.
    EXPECT_EQ(write_to_gone_reader(false), 128 + SIGPIPE);
    EXPECT_EQ(write_to_gone_reader(true), 0);
}

TEST(StandardStreams, AClosedStandardErrorDoesNotCaptureTheNextFile) {
    const fs::path file = fs::temp_directory_path() / ("zorels_fd2_" + std::to_string(getpid()));
    const int status = in_child([&file] {
        close(STDERR_FILENO);
        protect_standard_streams();
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::fprintf(stderr, "a log line\n");
        std::fflush(stderr);
        return fd == STDERR_FILENO ? 3 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fs::file_size(file), 0u);  // the log line went to /dev/null
    fs::remove(file);
}

}  // namespace
