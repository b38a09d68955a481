#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

// Running the game program from tests, in folders of their own.
namespace app_test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "powerlane-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct Ran {
    int exitCode = -1;   // -1 when the program did not exit normally (a crash)
    std::string output;  // what the command wrote on its standard output
};

// Runs a shell command line and collects its standard output.
inline Ran RunCommand(const std::string& command) {
    Ran ran;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return ran;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        ran.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    if (WIFEXITED(status)) {
        ran.exitCode = WEXITSTATUS(status);
    }
    return ran;
}

// The game with `args`, its config and home folders pointed away from the user's own.
inline std::string GameCommand(const std::string& args, const std::filesystem::path& config,
                               const std::filesystem::path& home) {
    return "XDG_CONFIG_HOME='" + config.string() + "' HOME='" + home.string() +
           "' '" POWERLANE_BINARY "' " + args;
}

// What a run of the game wrote: its exit code, standard output and standard error.
struct GameRun {
    int exitCode = -1;  // -1 when the program did not exit normally (a crash)
    std::string out, err;
};

inline std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

// Runs the game with `args`; its config and home folders are inside `dir`, never the user's own.
inline GameRun RunGameIn(const std::string& args, const TempDir& dir) {
    const std::filesystem::path home = dir.path() / "home";
    const std::filesystem::path config = dir.path() / "config";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(config);
    const std::filesystem::path err = dir.path() / "stderr.txt";
    const Ran run = RunCommand(GameCommand(args, config, home) + " 2>'" + err.string() + "'");
    return {run.exitCode, run.output, ReadWholeFile(err)};
}

}  // namespace app_test
