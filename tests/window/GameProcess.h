#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The game running in a window on a test display, its output in files of its own folder.
namespace window_test {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class GameProcess {
public:
    // Generous: the tests share the machine, and the sanitizer build is slow.
    static constexpr double kPatience = 120.0;

    GameProcess(const std::string& display, const std::vector<std::string>& args,
                const std::filesystem::path& folder)
        : out_(folder / "out.txt"), err_(folder / "err.txt") {
        const std::filesystem::path config = folder / "config";
        std::filesystem::create_directories(config);
        pid_ = fork();
        if (pid_ != 0) {
            return;
        }
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("HOME", folder.c_str(), 1);
        // The GL driver leaks at exit and is unloaded before the leak report, so its frames
        // cannot be told apart by name; the rest of the sanitizers stay on.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        freopen(out_.c_str(), "w", stdout);
        freopen(err_.c_str(), "w", stderr);
        std::vector<char*> argv{const_cast<char*>(POWERLANE_BINARY)};
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(POWERLANE_BINARY, argv.data());
        _exit(127);
    }
    ~GameProcess() {
        if (!exitCode_ && pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    std::string Output() const { return ReadFile(out_); }
    std::string Errors() const { return ReadFile(err_); }

    // Waits until the console has shown `line` `times` times; false when the game ended or the
    // patience ran out first.
    bool WaitForLine(const std::string& line, int times = 1, double seconds = kPatience) {
        return WaitUntil([&] { return CountOf(Errors(), line) >= times; }, seconds);
    }

    // The exit code, or nothing if the game is still running after the patience.
    std::optional<int> WaitForExit() {
        WaitUntil([] { return false; }, kPatience);
        return exitCode_;
    }

    pid_t pid() const { return pid_; }

private:
    template <typename Done>
    bool WaitUntil(Done done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) {
                return true;
            }
            if (Exited()) {
                return done();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    bool Exited() {
        if (exitCode_) {
            return true;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) {
            return false;
        }
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }

    std::filesystem::path out_;
    std::filesystem::path err_;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

}  // namespace window_test
