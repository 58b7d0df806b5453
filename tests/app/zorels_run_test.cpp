// Runs the built game headless, as a user would start it: in a working
// folder with the archive it runs frames until told to stop and ends with
// status 0; without the archive it says so and ends non-zero.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/odd_files.h"
#include "tests/fixtures/temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Safety net only: a healthy run ends within seconds of the request.
constexpr auto RUN_LIMIT = std::chrono::seconds(120);

struct GameRun {
    pid_t pid = -1;
    fs::path stderr_path;
};

fs::path binary_dir() {
    const char* dir = std::getenv("ZORELS_BINARY_DIR");
    return dir != nullptr ? fs::path(dir) : fs::current_path();
}

// Where a run's standard error goes: a file the test reads, or a pipe whose
// reader has gone before the program writes its first line.
enum class ErrorOutput { file, gone_reader };

// Starts `program` from the build's bin folder in `folder`, headless.
GameRun start_program(const fs::path& folder, const char* program_name,
                      ErrorOutput errors = ErrorOutput::file) {
    GameRun run;
    run.stderr_path = folder / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int gone[2] = {-1, -1};
    if (errors == ErrorOutput::file) {
        posix_spawn_file_actions_addopen(&actions, 2, run.stderr_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else if (pipe2(gone, O_CLOEXEC) == 0) {
        close(gone[0]);
        posix_spawn_file_actions_adddup2(&actions, gone[1], 2);
    }
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env_text = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                         "ZORELS_NONINTERACTIVE=1", "HOME=" + folder.string(),
                                         "PATH=/usr/bin:/bin"};
    // The game is checked for leaks as the tests are: the same sanitizer
    // options, the system libraries' suppressions and the preload that keeps
    // those libraries loaded until exit.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "LD_PRELOAD"})
        if (const char* value = std::getenv(name))
            env_text.push_back(std::string(name) + "=" + value);
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    const std::string program = (binary_dir() / "bin" / program_name).string();
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    // The game runs in its working folder, where it finds its data.
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    const int error = posix_spawn(&run.pid, program.c_str(), &actions, nullptr, argv, env.data());
    fs::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
    if (gone[1] >= 0) close(gone[1]);
    if (error != 0) run.pid = -1;
    return run;
}

GameRun start_game(const fs::path& folder, ErrorOutput errors = ErrorOutput::file) {
    return start_program(folder, "zorels", errors);
}

// Waits for the end of the process; -1 when it had to be killed.
int wait_for_exit(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + RUN_LIMIT;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What the kernel's record of the process says: whether it has already
// ended (a zombie waiting to be reaped) and whether it has its own SIGTERM
// handler in place.
struct ProcessState {
    bool ended = true;  // no record at all: gone
    bool catches_sigterm = false;
};

ProcessState process_state(pid_t pid) {
    ProcessState state;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("State:", 0) == 0) {
            const std::size_t code = line.find_first_not_of(" \t", 6);
            state.ended = code != std::string::npos && (line[code] == 'Z' || line[code] == 'X');
        } else if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            state.catches_sigterm = (mask & (1ull << (SIGTERM - 1))) != 0;
        }
    }
    return state;
}

std::string read_all(const fs::path& path) {
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

class ZorelsRunTest : public ::testing::Test {
protected:
    TempFolder temp;
    const fs::path folder = temp.path();
};

// Starts the game with its archive and size table, lets it run frames and
// asks it to stop as closing the window does; gives back how it ended.
int run_until_terminated(const fs::path& folder, ErrorOutput errors) {
    for (const char* name : {"kelvane.bod", "tex_sizes.cfg"})
        fs::copy_file(binary_dir() / "bin" / name, folder / name);
    GameRun run = start_game(folder, errors);
    if (run.pid <= 0) return -2;
    // Once the handler is in, a SIGTERM ends the loop the way closing the
    // window does; the iteration that sees it still runs its frame.
    const auto deadline = std::chrono::steady_clock::now() + RUN_LIMIT;
    // A run that dies before its handler is in is not waited on to the limit.
    for (ProcessState state = process_state(run.pid);
         !state.catches_sigterm && !state.ended && std::chrono::steady_clock::now() < deadline;
         state = process_state(run.pid))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Give the loop time to get going, so the close usually arrives while
    // frames run; an earlier close is handled by the same path.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(run.pid, SIGTERM);
    return wait_for_exit(run.pid);
}

TEST_F(ZorelsRunTest, RunsFramesUntilTerminatedAndEndsCleanly) {
    const int status = run_until_terminated(folder, ErrorOutput::file);
    const std::string errors = read_all(folder / "stderr.txt");
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(errors.find("There was an error"), std::string::npos) << errors;
    // The setup scripts came from the archive.
    EXPECT_EQ(errors.find("setup script"), std::string::npos) << errors;
}

// A log line to a standard error whose reader has gone once ended the game
// by SIGPIPE. A folder in place of "settings.cfg" makes sure a line is written.
TEST_F(ZorelsRunTest, AStandardErrorWithoutAReaderDoesNotEndTheGame) {
    fs::create_directory(folder / "settings.cfg");
    EXPECT_EQ(run_until_terminated(folder, ErrorOutput::gone_reader), 0);
}

// The launcher logs to standard error too: with no display it says so and
// ends refused, not killed by the line it writes.
TEST_F(ZorelsRunTest, TheLauncherSurvivesAStandardErrorWithoutAReader) {
    GameRun run = start_program(folder, "portico", ErrorOutput::gone_reader);
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(wait_for_exit(run.pid), 1);
}

// Anything but a regular file where the archive should be is the archive
// missing: the same message and the same status, and nothing waits on it.
TEST_F(ZorelsRunTest, AnArchiveThatIsNoRegularFileIsReportedAsMissing) {
    for (const fixtures::OddFileCase& c : fixtures::odd_file_cases()) {
        if (c.readable) continue;  // a link to the archive is the archive
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fixtures::make_odd_file(folder / "kelvane.bod", c.kind));
        GameRun run = start_game(folder);
        ASSERT_GT(run.pid, 0);
        const int status = wait_for_exit(run.pid);
        const std::string errors = read_all(run.stderr_path);
        EXPECT_EQ(status, 1) << errors;
        EXPECT_NE(errors.find("The archive kelvane.bod is not a regular file"), std::string::npos)
            << errors;
        EXPECT_NE(errors.find("The bod file seems to be missing?"), std::string::npos) << errors;
    }
}

TEST_F(ZorelsRunTest, WithoutTheArchiveItSaysSoAndFails) {
    GameRun run = start_game(folder);
    ASSERT_GT(run.pid, 0);
    const int status = wait_for_exit(run.pid);
    const std::string errors = read_all(run.stderr_path);
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1);
    // A leak would only change which non-zero status it ends with.
    EXPECT_EQ(errors.find("LeakSanitizer"), std::string::npos) << errors;
    EXPECT_NE(errors.find("There was an error..: The bod file seems to be missing? :/\n\n"
                          "\"kelvane.bod\" must be in the folder the game is started from.\n"
                          "Start the game from that folder, or rebuild it with: bash "
                          "scripts/play.sh"),
              std::string::npos)
        << errors;
}

}  // namespace
