/*
 * Runs the built game binary through the shell and judges it from outside, by its exit code and
 * the preference file it leaves. TempDir owns the scratch folder, RunGame builds the command and
 * decodes its result, and the test parses the JSON which that run wrote.
 */
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "powerlane-run-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer of a local string.
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The exit code, or -1 when the program did not exit normally. Its home and config folders point
// into `dir`, so no one's own settings are read or written.
int RunGame(const std::string& args, const TempDir& dir) {
    const fs::path home = dir.path() / "home";
    fs::create_directories(home);
    const std::string command = "XDG_CONFIG_HOME='" + home.string() + "' HOME='" + home.string() +
                                "' '" + POWERLANE_BINARY "' " + args + " >'" +
                                (dir.path() / "out.txt").string() + "' 2>'" +
                                (dir.path() / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(RunnerEndToEndTest, KeyNOnAHeadlessMapRunRecordsNoProgress) {
    ASSERT_TRUE(fs::exists(POWERLANE_BINARY)) << "build the powerlane target first";
    TempDir dir;
    const fs::path prefs = dir.path() / "prefs.json";
    ASSERT_EQ(RunGame("--headless --scene 2 --seconds 60 --seed 1 --press N@30 --prefs '" +
                          prefs.string() + "'",
                      dir),
              0);

    std::ifstream in(prefs);
    ASSERT_TRUE(in) << "no preference file was written";
    // With exceptions turned off, broken JSON comes back as a discarded value, which the
    // is_object() check then rejects.
    const nlohmann::json stored = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(stored.is_object());
    ASSERT_TRUE(stored.contains("currentScene"));
    // Checked apart from the value, because the library also finds 3.0 equal to 3.
    EXPECT_TRUE(stored["currentScene"].is_number_integer());
    EXPECT_EQ(stored["currentScene"], 3);
}
