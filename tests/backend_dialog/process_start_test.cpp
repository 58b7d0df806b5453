/*
 * Tests that executable_path resolves to this running test program and that start_program starts
 * only an existing program named by an absolute path.
 */
#include "backend/dialog/process_start.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ProcessStart, ExecutablePathIsThisTestProgram) {
    std::optional<std::string> path = dialog::executable_path();
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->front(), '/');
    // equivalent compares the files themselves, so a path reached through links still matches.
    EXPECT_TRUE(std::filesystem::equivalent(*path, "/proc/self/exe"));
}

TEST(ProcessStart, StartsOnlyAnExistingProgramByItsAbsolutePath) {
    EXPECT_TRUE(dialog::start_program("/bin/true", {"game"}));
    EXPECT_FALSE(dialog::start_program("/nonexistent/folder/zorels", {"game"}));
    // A bare name would be looked up somewhere; it is refused instead.
    EXPECT_FALSE(dialog::start_program("true", {}));
    EXPECT_FALSE(dialog::start_program("", {}));
}

}  // namespace
