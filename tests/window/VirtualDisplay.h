#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// A private X server (Xvfb) for the window's tests, so they need no desktop and never touch one.
namespace window_test {

class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) {
            problem_ = "no pipe for Xvfb";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            Quiet();
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1920x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        ReadDisplayNumber(fds[0]);
        close(fds[0]);
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return !name_.empty(); }
    // ":N"
    const std::string& name() const { return name_; }
    // Why it is not running.
    const std::string& problem() const { return problem_; }

private:
    static void Quiet() {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
    }

    // Xvfb writes the number of the display it chose once it accepts connections.
    void ReadDisplayNumber(int fd) {
        std::string number;
        pollfd p{fd, POLLIN, 0};
        constexpr int kStartTimeoutMs = 20000;
        while (poll(&p, 1, kStartTimeoutMs) > 0) {
            char c = 0;
            if (read(fd, &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        if (number.empty()) {
            problem_ = "Xvfb did not start (is the xvfb package installed?)";
            return;
        }
        name_ = ":" + number;
    }

    pid_t pid_ = -1;
    std::string name_;
    std::string problem_;
};

}  // namespace window_test
