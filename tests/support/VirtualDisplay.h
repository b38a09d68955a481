#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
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
        // Servers started at the same moment by tests running side by side can race for one
        // display number; the loser is stopped and started again.
        constexpr int kAttempts = 5;
        for (int attempt = 0; attempt < kAttempts && !running(); ++attempt) {
            Stop();
            Start();
            if (running() && !Accepts()) {
                name_.clear();
                problem_ = "Xvfb's display did not accept a connection";
            }
        }
    }
    ~VirtualDisplay() { Stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return !name_.empty(); }
    // ":N"
    const std::string& name() const { return name_; }
    // Why it is not running.
    const std::string& problem() const { return problem_; }

private:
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
        ReadDisplayNumber(fds[0]);
        close(fds[0]);
    }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    // Whether this server, and not another one's leftovers, answers on the display's socket.
    bool Accepts() const {
        if (pid_ <= 0 || waitpid(pid_, nullptr, WNOHANG) != 0) {
            return false;
        }
        const std::string path = "/tmp/.X11-unix/X" + name_.substr(1);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool ok = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address),
                                           sizeof address) == 0;
        if (fd >= 0) {
            close(fd);
        }
        return ok;
    }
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

}  // namespace test_support
