#include "engine/Preferences.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Console.h"
#include "support/AnotherUser.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

int CountLevel(const ConsoleCapture& cap, LogLevel level) {
    int count = 0;
    for (const ConsoleLine& line : cap.Lines()) {
        count += line.level == level ? 1 : 0;
    }
    return count;
}

class PreferencesTest : public testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        dir_ = fs::temp_directory_path() / ("powerlane-preferences-" + std::to_string(::getpid()) +
                                            "-" + std::to_string(random()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(PreferencesTest, ValuesKeepKindAndExactBitsAcrossReload) {
    // Also covers a folder that does not exist yet.
    const fs::path file = dir_ / "config" / "powerlane" / "preferences.json";
    const std::vector<std::pair<std::string, int>> ints = {
        {"zero", 0}, {"inputMethod", 2}, {"negative", -7}, {"max", INT_MAX}, {"min", INT_MIN}};
    const std::vector<std::pair<std::string, float>> floats = {
        {"musicVolume", 0.5f},  {"integral", 1.0f}, {"tenth", 0.1f},       {"negativeZero", -0.0f},
        {"tiny", FLT_TRUE_MIN}, {"huge", -FLT_MAX}, {"third", 1.0f / 3.0f}};
    {
        ConsoleCapture cap;
        Preferences prefs(file);
        EXPECT_TRUE(cap.Lines().empty()) << "a missing file is not worth a warning";
        EXPECT_FALSE(fs::exists(file)) << "loading must not create the file";
        for (const auto& [key, value] : ints) {
            prefs.SetInt(key, value);
        }
        for (const auto& [key, value] : floats) {
            prefs.SetFloat(key, value);
        }
        prefs.SetInt("changedKind", 5);
        prefs.SetFloat("changedKind", 2.75f);
        prefs.SetInt("deleted", 1);
        prefs.DeleteKey("deleted");
        EXPECT_TRUE(cap.Lines().empty());
    }

    const Preferences reloaded(file);
    for (const auto& [key, value] : ints) {
        EXPECT_EQ(reloaded.GetInt(key, 99), value) << key;
        EXPECT_EQ(reloaded.GetFloat(key, 99.0f), static_cast<float>(value)) << key;
    }
    for (const auto& [key, value] : floats) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(reloaded.GetFloat(key, 99.0f)),
                  std::bit_cast<std::uint32_t>(value))
            << key;
    }
    EXPECT_FLOAT_EQ(reloaded.GetFloat("changedKind"), 2.75f);
    EXPECT_EQ(reloaded.GetInt("changedKind"), 2) << "float read as int truncates toward zero";
    EXPECT_EQ(reloaded.GetInt("huge"), INT_MIN) << "out-of-range float clamps";
    EXPECT_FALSE(reloaded.HasKey("deleted"));
    EXPECT_FALSE(reloaded.HasKey("neverSet"));
    EXPECT_EQ(reloaded.GetInt("neverSet", 42), 42);
    EXPECT_EQ(reloaded.GetFloat("neverSet", 0.25f), 0.25f);

    // The kind must be in the file itself, or an integral float would come back as an int.
    const nlohmann::json json = nlohmann::json::parse(ReadText(file));
    EXPECT_TRUE(json["integral"].is_number_float());
    EXPECT_TRUE(json["inputMethod"].is_number_integer());
}

TEST_F(PreferencesTest, FileIsStableSortedJsonWhateverTheSetOrder) {
    const fs::path file = dir_ / "preferences.json";
    Preferences prefs(file);
    prefs.SetFloat("musicVolume", 0.5f);
    prefs.SetInt("inputMethod", 0);
    prefs.SetFloat("effectsVolume", 1.0f);
    EXPECT_EQ(
        ReadText(file),
        "{\n    \"effectsVolume\": 1.0,\n    \"inputMethod\": 0,\n    \"musicVolume\": 0.5\n}\n");

    prefs.DeleteAll();
    EXPECT_EQ(nlohmann::json::parse(ReadText(file)), nlohmann::json::object());
    EXPECT_FALSE(Preferences(file).HasKey("inputMethod"));
}

TEST_F(PreferencesTest, CorruptFileIsMovedAsideUnchangedAndNeverOverwritesEarlierCopies) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"not JSON", "volume = 0.5"},
        {"truncated JSON", "{\"inputMethod\": 1, \"musicVol"},
        {"JSON array", "[1, 2]"},
        {"string value", "{\"musicVolume\": \"loud\"}"},
        {"bool value", "{\"inputMethod\": 1, \"mute\": true}"},
        {"null value", "{\"mute\": null}"},
        {"object value", "{\"audio\": {\"musicVolume\": 0.5}}"},
        {"int out of range", "{\"best\": 4294967296}"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_ / std::to_string(&c - cases.data());
        fs::create_directories(folder);
        const fs::path file = folder / "preferences.json";
        const fs::path corrupt = folder / "preferences.json.corrupt";
        const fs::path corrupt1 = folder / "preferences.json.corrupt.1";

        WriteText(file, c.text);
        {
            ConsoleCapture cap;
            Preferences prefs(file);
            EXPECT_EQ(CountLevel(cap, LogLevel::Warning), 1);
            EXPECT_EQ(cap.Lines().size(), 1u);
            EXPECT_TRUE(cap.Contains(file.string()));
            EXPECT_TRUE(cap.Contains(corrupt.string()));
            EXPECT_FALSE(prefs.HasKey("inputMethod"));
            EXPECT_EQ(prefs.GetFloat("musicVolume", 0.75f), 0.75f);
        }
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(ReadText(corrupt), c.text);

        const std::string second = "{\"second\": ";
        WriteText(file, second);
        {
            ConsoleCapture cap;
            Preferences prefs(file);
            EXPECT_EQ(CountLevel(cap, LogLevel::Warning), 1);
            EXPECT_TRUE(cap.Contains(corrupt1.string()));
            EXPECT_FALSE(prefs.HasKey("second"));
        }
        EXPECT_EQ(ReadText(corrupt), c.text) << "the first copy must survive";
        EXPECT_EQ(ReadText(corrupt1), second);
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST_F(PreferencesTest, StaleTempFileFromInterruptedWriteIsIgnoredAndReplaced) {
    const fs::path file = dir_ / "preferences.json";
    const fs::path temp = dir_ / "preferences.json.tmp";
    WriteText(file, "{\"inputMethod\": 1}");
    WriteText(temp, "{\"inputMethod\": 3, \"musicVol");  // a crash mid-write
    {
        ConsoleCapture cap;
        Preferences prefs(file);
        EXPECT_TRUE(cap.Lines().empty());
        EXPECT_EQ(prefs.GetInt("inputMethod"), 1);
        prefs.SetFloat("musicVolume", 0.25f);
        EXPECT_TRUE(cap.Lines().empty());
    }
    EXPECT_FALSE(fs::exists(temp));
    const Preferences reloaded(file);
    EXPECT_EQ(reloaded.GetInt("inputMethod"), 1);
    EXPECT_EQ(reloaded.GetFloat("musicVolume"), 0.25f);
}

TEST_F(PreferencesTest, StaleTempOfAnyKindIsRemovedAndNeverWrittenThrough) {
    const fs::path file = dir_ / "preferences.json";
    const fs::path temp = dir_ / "preferences.json.tmp";
    const fs::path elsewhere = dir_ / "elsewhere.txt";
    const struct {
        const char* stale;
        std::function<void()> make;
    } cases[] = {
        {"a read-only file",
         [&] {
             WriteText(temp, "{\"inputMeth");
             fs::permissions(temp, fs::perms::owner_read);
         }},
        {"a link to another file", [&] { fs::create_symlink(elsewhere, temp); }},
        {"a dangling link", [&] { fs::create_symlink(dir_ / "gone" / "x", temp); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(temp.c_str(), 0644), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stale);
        fs::remove_all(file);
        WriteText(elsewhere, "not the game's");
        c.make();
        ConsoleCapture cap;
        Preferences prefs(file);
        prefs.SetInt("inputMethod", 2);
        EXPECT_TRUE(cap.Lines().empty()) << cap.Lines().front().text;
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_EQ(Preferences(file).GetInt("inputMethod"), 2);
        EXPECT_EQ(ReadText(elsewhere), "not the game's");
    }
}

TEST_F(PreferencesTest, FileThatCannotBeReadIsNeverWrittenOverAndWarnsOnce) {
    const fs::path folder = dir_ / "config";
    const fs::path file = folder / "preferences.json";
    const std::string kept = "{\"currentScene\": 7, \"musicVolume\": 0.5}";
    const struct {
        const char* fault;
        std::function<void()> make;
        std::function<void()> undo;
    } cases[] = {
        {"a folder in its place", [&] { fs::create_directories(file / "inside"); }, [] {}},
        {"no read permission",
         [&] {
             WriteText(file, kept);
             fs::permissions(file, fs::perms::none);
         },
         [&] { fs::permissions(file, fs::perms::owner_all); }},
        {"a folder that cannot be entered",
         [&] {
             WriteText(file, kept);
             fs::permissions(folder, fs::perms::none);
         },
         [&] { fs::permissions(folder, fs::perms::owner_all); }},
    };
    std::string skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make();
        const auto ran = test_support::AsAnotherUser([&] {
            ConsoleCapture cap;
            {
                Preferences prefs(file);
                EXPECT_EQ(prefs.GetInt("currentScene"), 0);
                prefs.SetInt("currentScene", 2);
                prefs.SetFloat("musicVolume", 0.9f);
                EXPECT_FALSE(prefs.Save());
                EXPECT_EQ(prefs.GetInt("currentScene"), 2) << "this run's changes hold in memory";
            }
            ASSERT_EQ(cap.Lines().size(), 1u);
            EXPECT_EQ(cap.Lines()[0].level, LogLevel::Warning);
            EXPECT_TRUE(cap.Contains(file.string()));
            EXPECT_TRUE(cap.Contains("will not be saved"));
        });
        if (ran == test_support::AsAnotherUserResult::CannotDropRoot) {
            skipped += std::string(skipped.empty() ? "" : ", ") + c.fault;
        }
        c.undo();
        EXPECT_FALSE(fs::exists(folder / "preferences.json.tmp"));
        if (fs::is_directory(file)) {
            EXPECT_TRUE(fs::is_directory(file / "inside"));
        } else {
            EXPECT_EQ(ReadText(file), kept);
        }
    }
    if (!skipped.empty()) {
        GTEST_SKIP() << "root could not drop to another user, so these cases read anyway: "
                     << skipped;
    }
}

TEST_F(PreferencesTest, SaveThatCannotWriteLeavesPreviousFileIntactAndReportsOneError) {
    const fs::path file = dir_ / "preferences.json";
    Preferences prefs(file);
    prefs.SetInt("inputMethod", 1);
    const std::string before = ReadText(file);

    // A directory where the temporary file goes: the write cannot even start.
    fs::create_directory(dir_ / "preferences.json.tmp");
    ConsoleCapture cap;
    prefs.SetInt("inputMethod", 2);
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(CountLevel(cap, LogLevel::Error), 2) << "one line per failed save";
    EXPECT_TRUE(cap.Contains(file.string()));
    EXPECT_EQ(ReadText(file), before);
    EXPECT_EQ(Preferences(file).GetInt("inputMethod"), 1);
    EXPECT_EQ(prefs.GetInt("inputMethod"), 2) << "the value still holds for this run";
}

TEST_F(PreferencesTest, SaveThatCannotRenameReportsErrorAndLeavesNoTempBehind) {
    const fs::path file = dir_ / "preferences.json";
    Preferences prefs(file);
    // A non-empty directory in the file's place: the temp file is written but cannot be
    // renamed over it.
    fs::create_directories(file / "keep");
    ConsoleCapture cap;
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(CountLevel(cap, LogLevel::Error), 1);
    EXPECT_EQ(cap.Lines().size(), 1u);
    EXPECT_TRUE(fs::is_directory(file / "keep"));
    EXPECT_FALSE(fs::exists(dir_ / "preferences.json.tmp"));
}

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        Apply(value);
    }
    ~ScopedEnv() { Apply(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

// A deferred store keeps its changes in memory until a flush, then writes them all at once; the
// flush that has nothing new to write leaves the file alone.
TEST_F(PreferencesTest, DeferredChangesReachTheFileOnlyWhenFlushed) {
    const fs::path file = dir_ / "prefs.json";
    Preferences prefs(file);
    prefs.SetInt("inputMethod", 1);
    prefs.SetDeferred(true);
    prefs.SetFloat("musicVolume", 0.25f);
    prefs.SetFloat("musicVolume", 0.5f);
    prefs.DeleteKey("inputMethod");
    EXPECT_EQ(prefs.GetFloat("musicVolume"), 0.5f) << "the value holds in memory at once";
    EXPECT_EQ(Preferences(file).GetInt("inputMethod"), 1);
    EXPECT_FALSE(Preferences(file).HasKey("musicVolume"));
    EXPECT_TRUE(prefs.pending());

    EXPECT_TRUE(prefs.Flush());
    EXPECT_FALSE(prefs.pending());
    EXPECT_EQ(Preferences(file).GetFloat("musicVolume"), 0.5f);
    EXPECT_FALSE(Preferences(file).HasKey("inputMethod"));

    fs::remove(file);
    EXPECT_TRUE(prefs.Flush());
    EXPECT_FALSE(fs::exists(file)) << "a flush with nothing pending wrote the file";

    prefs.SetFloat("soundVolume", 0.75f);
    prefs.SetDeferred(false);
    EXPECT_EQ(Preferences(file).GetFloat("soundVolume"), 0.75f)
        << "ending the deferral wrote nothing";
    prefs.SetInt("inputMethod", 2);
    EXPECT_EQ(Preferences(file).GetInt("inputMethod"), 2) << "writes are immediate again";
}

TEST(PreferencesDefaultPathTest, FollowsXdgConfigHomeThenHomeThenCurrentFolder) {
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        fs::path expected;
    };
    const fs::path cwd = fs::current_path();
    const std::vector<Case> cases = {
        {"xdg set", "/xdg/config", "/home/racer", "/xdg/config/powerlane/preferences.json"},
        {"xdg unset", std::nullopt, "/home/racer",
         "/home/racer/.config/powerlane/preferences.json"},
        {"xdg empty", "", "/home/racer", "/home/racer/.config/powerlane/preferences.json"},
        {"xdg relative", "relative/config", "/home/racer",
         "/home/racer/.config/powerlane/preferences.json"},
        {"nothing set", std::nullopt, std::nullopt, cwd / ".config/powerlane/preferences.json"},
        {"home empty", std::nullopt, "", cwd / ".config/powerlane/preferences.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(Preferences::DefaultPath(), c.expected);
    }
}

}  // namespace
}  // namespace engine
