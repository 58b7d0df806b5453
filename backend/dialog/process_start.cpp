/*
 * Starts programs by absolute path with posix_spawn, with no search and no shell, and finds the
 * running program's own path through /proc/self/exe. start_program builds argv from the path and
 * the arguments and resets SIGPIPE to its default in the child. The child gets this process's
 * environment. The function neither waits nor keeps the child's pid.
 */
#include "backend/dialog/process_start.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

extern char** environ;

namespace dialog {

bool start_program(const std::string& path, const std::vector<std::string>& arguments) {
    // posix_spawn would resolve a relative path against the working folder, so only paths starting
    // with '/' are accepted.
    if (path.empty() || path.front() != '/') {
        std::fprintf(stderr, "start_program: refusing a program path that is not absolute\n");
        return false;
    }
    std::vector<std::string> strings;
    strings.reserve(arguments.size() + 1);
    strings.push_back(path);
    strings.insert(strings.end(), arguments.begin(), arguments.end());

    std::vector<char*> argv;
    argv.reserve(strings.size() + 1);
    // argv points into `strings`, which is not resized after this and outlives the spawn call.
    // std::string::data is writable since C++17.
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    // A launcher that ignores SIGPIPE would hand that on through exec; the
    // program started gets the default and decides for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // posix_spawn returns its error number rather than setting errno, hence strerror(error).
    int error = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        std::fprintf(stderr, "start_program: cannot start %s: %s\n", path.c_str(),
                     std::strerror(error));
        return false;
    }
    return true;
}

std::optional<std::string> executable_path() {
    // The link's length is not known beforehand; grow until it fits.
    std::vector<char> buffer(256);
    // readlink does not add a terminator and cuts long targets. A result as long as the buffer may
    // be cut, so the buffer doubles: 256 up to 32768 bytes over eight tries, then the function
    // gives up.
    for (int attempt = 0; attempt < 8; ++attempt) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return std::nullopt;
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
    return std::nullopt;
}

}  // namespace dialog
