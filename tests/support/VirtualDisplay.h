#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// A private X server (Xvfb) for the tests that open windows, so they need no desktop and never
// touch one.
namespace test_support {

class VirtualDisplay {
public:
    // The screen is square, so a window of any shape fits on it.
    static constexpr int kScreenWidth = 1920;
    static constexpr int kScreenHeight = 1920;

    VirtualDisplay() {
        // Test programs start their servers side by side, and two can race for one display
        // number: the loser exits, and a fresh server tries again.
        constexpr int kAttempts = 5;
        for (int attempt = 0; attempt < kAttempts && name_.empty(); ++attempt) {
            Start();
        }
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

    void Start() {
        int fds[2];
        if (pipe(fds) != 0) {
            problem_ = "no pipe for Xvfb";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            // A test that dies leaves no server behind.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            Quiet();
            const std::string fd = std::to_string(fds[1]);
            const std::string screen =
                std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        const std::string number = ReadDisplayNumber(fds[0]);
        close(fds[0]);
        if (!number.empty() && Serving(number)) {
            name_ = ":" + number;
            return;
        }
        problem_ = "Xvfb did not start (is the xvfb package installed?)";
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // Xvfb writes the number of the display it chose once it accepts connections.
    static std::string ReadDisplayNumber(int fd) {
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
        return number;
    }

    // Still running a moment later, and its socket is there.
    bool Serving(const std::string& number) const {
        usleep(50000);
        return waitpid(pid_, nullptr, WNOHANG) == 0 &&
               access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) == 0;
    }

    pid_t pid_ = -1;
    std::string name_;
    std::string problem_;
};

}  // namespace test_support
