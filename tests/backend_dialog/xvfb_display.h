#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

// A private X server for one test program. Xvfb writes its display number to
// the pipe once it accepts connections, so nothing waits on a clock.
class XvfbDisplay {
public:
    static constexpr const char* XVFB = "/usr/bin/Xvfb";

    XvfbDisplay() {
        if (access(XVFB, X_OK) != 0) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string fd = "3";
        char* argv[] = {const_cast<char*>(XVFB),
                        const_cast<char*>("-displayfd"),
                        fd.data(),
                        const_cast<char*>("-screen"),
                        const_cast<char*>("0"),
                        const_cast<char*>("800x600x24"),
                        const_cast<char*>("-nolisten"),
                        const_cast<char*>("tcp"),
                        nullptr};
        int error = posix_spawn(&pid_, XVFB, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (error != 0) {
            pid_ = -1;
            close(fds[0]);
            return;
        }
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;  // the server ended before it was ready
        name_ = ":" + number;
        setenv("DISPLAY", name_.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
    }

    ~XvfbDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool ready() const { return !name_.empty(); }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// One server for the whole test program: the toolkit stays connected to the
// first display it opened.
inline XvfbDisplay& shared_xvfb_display() {
    static XvfbDisplay display;
    return display;
}
