// A whole file is either written or not there: a folder that cannot be
// written, or a disk that fills up (a file-size limit stands in for one),
// leaves no partial file and an earlier file as it was.
#include "kernel/file_write.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WriteWholeFile, CompleteOrNotThereAtAll) {
    const fs::path dir = fs::path(testing::TempDir()) / "write_whole_file";
    fs::remove_all(dir);
    fs::create_directories(dir);

    const std::string a = (dir / "a.bin").string();
    ASSERT_TRUE(write_whole_file(a, "abc", 3));
    EXPECT_EQ(contents(a), "abc");
    EXPECT_FALSE(fs::exists(a + ".tmp"));

    const std::string lost = (dir / "missing" / "a.bin").string();
    EXPECT_FALSE(write_whole_file(lost, "abc", 3));
    EXPECT_FALSE(fs::exists(dir / "missing"));

    const std::string b = (dir / "b.bin").string();
    std::ofstream(b) << "an earlier picture";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The disk "fills" after 1000 bytes of any file.
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);
        const std::string big(100000, 'x');
        _exit(write_whole_file(b, big.data(), big.size()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have failed";
    EXPECT_EQ(contents(b), "an earlier picture");
    EXPECT_FALSE(fs::exists(b + ".tmp"));
    fs::remove_all(dir);
}

}  // namespace
