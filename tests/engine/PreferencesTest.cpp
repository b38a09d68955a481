/*
 * Checks a JSON settings store against real files: what survives a reload, how damaged or
 * unreadable files are treated, how several writers on one file merge, and when deferred changes
 * reach the disk. The fixture gives each test a fresh folder. A typical test writes a file by
 * hand, opens a store on it, then compares the bytes on disk, the view of a second store and the
 * console lines. Outside deferred mode a setter saves at once, which is why tests read the file
 * straight after one. Loading can log, so a capture has to exist before the store it watches is
 * constructed.
 */
#include "engine/Preferences.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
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

// Binary mode keeps the bytes as they are, so comparisons are exact. A file that is missing or
// cannot be opened gives an empty string rather than an error, so an empty result does not prove
// that the file exists.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The stream flushes and closes when it goes out of scope, so a store
// opened next sees the full text. The parent folder must already exist, and a failed open goes
// unreported.
void WriteText(const fs::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// Used beside the total number of lines, so a test can tell one warning from one line of some
// other level.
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
        // The process id and a random number keep runs that share the temporary folder apart.
        // Children forked by a test inherit the finished path and so work in the same folder as
        // their parent.
        std::random_device random;
        dir_ = fs::temp_directory_path() / ("powerlane-preferences-" + std::to_string(::getpid()) +
                                            "-" + std::to_string(random()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error_code a failed removal does not throw out of TearDown; what cannot be
        // removed simply stays behind.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(PreferencesTest, ValuesKeepKindAndExactBitsAcrossReload) {
    // Also covers a folder that does not exist yet.
    const fs::path file = dir_ / "config" / "powerlane" / "preferences.json";
    // The two limits show that ints do not pass through a float on their way: INT_MAX, 2147483647,
    // would come back as 2147483648.
    const std::vector<std::pair<std::string, int>> ints = {
        {"zero", 0}, {"inputMethod", 2}, {"negative", -7}, {"max", INT_MAX}, {"min", INT_MIN}};
    // Values that a careless text form would change: a whole number that could lose its kind,
    // fractions without an exact binary form, a signed zero, the smallest subnormal and the
    // largest magnitude.
    const std::vector<std::pair<std::string, float>> floats = {
        {"musicVolume", 0.5f},  {"integral", 1.0f}, {"tenth", 0.1f},       {"negativeZero", -0.0f},
        {"tiny", FLT_TRUE_MIN}, {"huge", -FLT_MAX}, {"third", 1.0f / 3.0f}};
    {
        // The block destroys the writing store before the reload, so the second store can learn
        // the values from the file alone.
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
        // The kind must follow the last set. If the key stayed an int, the fraction of 2.75 would
        // be lost.
        prefs.SetInt("changedKind", 5);
        prefs.SetFloat("changedKind", 2.75f);
        prefs.SetInt("deleted", 1);
        prefs.DeleteKey("deleted");
        EXPECT_TRUE(cap.Lines().empty());
    }

    const Preferences reloaded(file);
    for (const auto& [key, value] : ints) {
        EXPECT_EQ(reloaded.GetInt(key, 99), value) << key;
        // Reading an int as a float rounds to the nearest float, so the expected value goes
        // through the same cast.
        EXPECT_EQ(reloaded.GetFloat(key, 99.0f), static_cast<float>(value)) << key;
    }
    for (const auto& [key, value] : floats) {
        // Compares bit patterns, because == would accept 0.0f in place of -0.0f.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(reloaded.GetFloat(key, 99.0f)),
                  std::bit_cast<std::uint32_t>(value))
            << key;
    }
    EXPECT_FLOAT_EQ(reloaded.GetFloat("changedKind"), 2.75f);
    EXPECT_EQ(reloaded.GetInt("changedKind"), 2) << "float read as int truncates toward zero";
    // -FLT_MAX lies far below INT_MIN, and a plain cast of such a value to int is undefined
    // behaviour, so the store has to clamp before it converts.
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
    // The keys were set as musicVolume, inputMethod, effectsVolume and come out in alphabetical
    // order. The exact text also fixes the four-space indent, the closing newline and the .0 that
    // marks 1.0 as a float.
    EXPECT_EQ(
        ReadText(file),
        "{\n    \"effectsVolume\": 1.0,\n    \"inputMethod\": 0,\n    \"musicVolume\": 0.5\n}\n");

    prefs.DeleteAll();
    // Clearing leaves a valid file with an empty object in it, not a missing or empty file.
    EXPECT_EQ(nlohmann::json::parse(ReadText(file)), nlohmann::json::object());
    EXPECT_FALSE(Preferences(file).HasKey("inputMethod"));
}

TEST_F(PreferencesTest, CorruptFileIsMovedAsideUnchangedAndNeverOverwritesEarlierCopies) {
    struct Case {
        const char* name;
        std::string text;
    };
    // No case leaves an entry that can be kept: either the text is not a JSON object, or its one
    // entry has a bad value. That is why no settings file is expected afterwards. 4294967296 is 2
    // to the power of 32, which is valid JSON but does not fit an int.
    const std::vector<Case> cases = {
        {"not JSON", "volume = 0.5"},
        {"truncated JSON", "{\"inputMethod\": 1, \"musicVol"},
        {"JSON array", "[1, 2]"},
        {"string value", "{\"musicVolume\": \"loud\"}"},
        {"bool value", "{\"mute\": true}"},
        {"null value", "{\"mute\": null}"},
        {"object value", "{\"audio\": {\"musicVolume\": 0.5}}"},
        {"int out of range", "{\"best\": 4294967296}"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The offset of the element in the vector, 0 to 8, names the folder, so the copies of one
        // case cannot affect the names chosen in the next.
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
            // The truncated case has a complete inputMethod entry before the cut, so this shows
            // that nothing is salvaged from text that does not parse.
            EXPECT_FALSE(prefs.HasKey("inputMethod"));
            EXPECT_EQ(prefs.GetFloat("musicVolume", 0.75f), 0.75f);
        }
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(ReadText(corrupt), c.text);

        // Cut off after the colon, and different from the text of each case, so the two copies
        // cannot be mistaken for each other.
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

// Corrupt copies pile up no further than three, the oldest going first; a file far too large
// to be settings is set aside as its beginning, without being read whole.
TEST_F(PreferencesTest, CorruptCopiesStopAtThreeAndAHugeFileIsSetAsideCut) {
    const fs::path file = dir_ / "preferences.json";
    // Gathers the content of each entry except the settings file itself. Directory iteration has
    // no set order, hence the sort; the names are ignored, so the checks do not depend on which
    // suffix a copy was given.
    const auto copies = [&] {
        std::vector<std::string> texts;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
            if (entry.path() != file) {
                texts.push_back(ReadText(entry.path()));
            }
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    for (int start = 0; start < 25; ++start) {
        // The missing brace makes the text invalid. Counting from 100 keeps each number at three
        // digits, so sorting the texts also sorts them by age: 100 to 124, of which the last three
        // must remain.
        WriteText(file, "{\"start\": " + std::to_string(100 + start));
        // Each copy older than the next, whatever the clock's resolution.
        fs::last_write_time(file,
                            fs::file_time_type::clock::now() - std::chrono::hours(100 - start));
        ConsoleCapture cap;
        Preferences prefs(file);
        EXPECT_EQ(cap.Lines().size(), 1u);
    }
    EXPECT_EQ(copies(),
              (std::vector<std::string>{"{\"start\": 122", "{\"start\": 123", "{\"start\": 124"}));

    // 50 MiB of opening braces. The part expected to be kept is the first 1024 * 1024 = 1048576
    // bytes.
    const std::string huge(50 * 1024 * 1024, '{');
    WriteText(file, huge);
    ConsoleCapture cap;
    Preferences prefs(file);
    EXPECT_EQ(cap.Lines().size(), 1u);
    EXPECT_TRUE(cap.Contains("kept only its beginning")) << cap.Lines()[0].text;
    EXPECT_FALSE(fs::exists(file));
    const std::vector<std::string> kept = copies();
    ASSERT_EQ(kept.size(), 3u);
    // The second character decides the sort: a brace ranks above a quotation mark, so the cut copy
    // comes last, after starts 123 and 124. Start 122 had to go to make room for it.
    EXPECT_EQ(kept.back(), huge.substr(0, 1024 * 1024));
    EXPECT_EQ(kept.front(), "{\"start\": 123") << "the oldest went first";
}

// One bad entry costs only that entry: the file is still kept aside for a look, but the player's
// progress around it is read, kept and written back at once, so the next launch has it too.
TEST_F(PreferencesTest, OneBadEntryIsDroppedByNameAndEveryWellFormedKeyIsKeptAndWrittenBack) {
    // The entry is placed between two good keys, and key is the name that the warning must give in
    // parentheses. For the object that is the outer name, audio, not the one nested in it. 1e300
    // is a valid JSON number but exceeds the float maximum of about 3.4e38.
    const struct {
        const char* bad;
        std::string entry;
        const char* key;
    } cases[] = {
        {"a string", "\"musicVolume\": \"loud\"", "musicVolume"},
        {"a bool", "\"mute\": true", "mute"},
        {"null", "\"effectsVolume\": null", "effectsVolume"},
        {"an object", "\"audio\": {\"musicVolume\": 0.5}", "audio"},
        {"an int past the int range", "\"bestLevel.3\": 4294967296", "bestLevel.3"},
        {"a float past the float range", "\"soundVolume\": 1e300", "soundVolume"},
    };
    // The input has currentScene first and on one line, so this sorted and indented text shows
    // that the store rewrote the file itself.
    const std::string kept = "{\n    \"bestLevel.2\": 6,\n    \"currentScene\": 4\n}\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        const fs::path folder = dir_ / std::to_string(&c - cases);
        fs::create_directories(folder);
        const fs::path file = folder / "preferences.json";
        const std::string text = "{\"currentScene\": 4, " + c.entry + ", \"bestLevel.2\": 6}";
        WriteText(file, text);
        // The capture outlives the store, so the single line expected below covers loading,
        // writing back and destruction together.
        ConsoleCapture cap;
        {
            Preferences prefs(file);
            EXPECT_EQ(prefs.GetInt("currentScene"), 4);
            EXPECT_EQ(prefs.GetInt("bestLevel.2"), 6);
            EXPECT_FALSE(prefs.HasKey(c.key));
        }
        ASSERT_EQ(cap.Lines().size(), 1u);
        EXPECT_EQ(cap.Lines()[0].level, LogLevel::Warning);
        EXPECT_TRUE(cap.Contains(std::string("(") + c.key + ")")) << cap.Lines()[0].text;
        EXPECT_TRUE(cap.Contains((folder / "preferences.json.corrupt").string()));
        EXPECT_EQ(ReadText(folder / "preferences.json.corrupt"), text);
        EXPECT_EQ(ReadText(file), kept) << "written back at once";
    }
}

TEST_F(PreferencesTest, StaleTempFileFromInterruptedWriteIsIgnoredAndReplaced) {
    const fs::path file = dir_ / "preferences.json";
    const fs::path temp = dir_ / "preferences.json.tmp";
    // The two files disagree on purpose: 1 in the real file and 3 in the leftover, so the value
    // read shows which of them was used.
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
    // The leftover must be gone after the save, not merely ignored while loading.
    EXPECT_FALSE(fs::exists(temp));
    const Preferences reloaded(file);
    EXPECT_EQ(reloaded.GetInt("inputMethod"), 1);
    EXPECT_EQ(reloaded.GetFloat("musicVolume"), 0.25f);
}

TEST_F(PreferencesTest, StaleTempOfAnyKindIsRemovedAndNeverWrittenThrough) {
    const fs::path file = dir_ / "preferences.json";
    const fs::path temp = dir_ / "preferences.json.tmp";
    const fs::path elsewhere = dir_ / "elsewhere.txt";
    // Each maker puts something under the temporary name that a plain open for writing would trip
    // over: a read-only file refuses it, a link passes the text on to its target, and a FIFO
    // without a reader blocks the caller.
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
        // Resets the target and the bystander file for each case. The temporary name has to be
        // free as well, or creating the link or FIFO would fail; the save of the previous case is
        // expected to have cleared it.
        fs::remove_all(file);
        WriteText(elsewhere, "not the game's");
        c.make();
        ConsoleCapture cap;
        Preferences prefs(file);
        prefs.SetInt("inputMethod", 2);
        EXPECT_TRUE(cap.Lines().empty()) << cap.Lines().front().text;
        // symlink_status looks at the entry itself. A plain exists would follow a dangling link
        // and report that nothing is there.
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
    // undo gives the rights back, so that the checks after it and the removal of the folder can
    // get in. The first case changes no rights and has nothing to undo.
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
    // Skipped cases are collected and reported after the loop, because GTEST_SKIP returns from the
    // test at once and would drop the cases still to come.
    std::string skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make();
        // Root is not held back by permission bits, so under root the faults would not be faults.
        // The body therefore runs as another user, and the result tells when that switch was not
        // possible.
        const auto ran = test_support::AsAnotherUser([&] {
            ConsoleCapture cap;
            {
                Preferences prefs(file);
                // In the two permission cases the file holds 7, so 0 shows that none of it was
                // read.
                EXPECT_EQ(prefs.GetInt("currentScene"), 0);
                prefs.SetInt("currentScene", 2);
                prefs.SetFloat("musicVolume", 0.9f);
                EXPECT_FALSE(prefs.Save());
                EXPECT_EQ(prefs.GetInt("currentScene"), 2) << "this run's changes hold in memory";
            }
            // A failed ASSERT returns from this lambda only, so undo below still runs.
            ASSERT_EQ(cap.Lines().size(), 1u);
            EXPECT_EQ(cap.Lines()[0].level, LogLevel::Warning);
            EXPECT_TRUE(cap.Contains(file.string()));
            EXPECT_TRUE(cap.Contains("will not be saved"));
        });
        if (ran == test_support::AsAnotherUserResult::CannotDropRoot) {
            skipped += std::string(skipped.empty() ? "" : ", ") + c.fault;
        }
        // Must come before the checks: while the folder is closed they cannot look inside it, and
        // the next round could not empty it.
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

// Two copies of the game on one file (two windows, a window and a headless run): each save
// merges with what the other stored, so neither copy's win is lost and progress never falls.
TEST_F(PreferencesTest, TwoCopiesOnOneFileKeepBothWinsAndTheLatestOfEveryOtherChange) {
    const fs::path file = dir_ / "preferences.json";
    WriteText(file, "{\"currentScene\": 2, \"musicVolume\": 0.5, \"inputMethod\": 0}");
    // Both stores load the same starting values, so the second does not know of the 4 stored by
    // the first when it sets 3.
    Preferences first(file);
    Preferences second(file);
    first.SetInt("currentScene", 4);
    first.SetInt("bestLevel.2", 5);
    second.SetInt("currentScene", 3);  // behind the first copy: must not pull it back
    second.SetInt("bestLevel.3", 2);
    second.SetInt("bestLevel.2", 1);
    second.SetFloat("musicVolume", 0.25f);
    first.SetInt("inputMethod", 2);
    second.DeleteKey("inputMethod");

    const Preferences stored(file);
    // Progress keys keep the highest number: currentScene is the larger of 4 and 3, bestLevel.2
    // the larger of 5 and 1. Other keys take the latest change, even when it lowers the value, as
    // with musicVolume from 0.5 to 0.25.
    EXPECT_EQ(stored.GetInt("currentScene"), 4);
    EXPECT_EQ(stored.GetInt("bestLevel.2"), 5);
    EXPECT_EQ(stored.GetInt("bestLevel.3"), 2);
    EXPECT_EQ(stored.GetFloat("musicVolume"), 0.25f) << "the latest change wins";
    EXPECT_FALSE(stored.HasKey("inputMethod")) << "the latest change was a delete";
    EXPECT_EQ(second.GetInt("currentScene"), 4) << "a save brings in what the other stored";

    // A refresh takes in the other copy's save at once, without writing.
    first.SetInt("bestLevel.4", 3);
    // The bytes are taken before the refresh, so the comparison after it shows that the file did
    // not change.
    const std::string stored4 = ReadText(file);
    second.Refresh();
    EXPECT_EQ(second.GetInt("bestLevel.4"), 3);
    EXPECT_EQ(ReadText(file), stored4);

    // Clearing is a change too: what was stored goes, progress and all.
    first.DeleteAll();
    EXPECT_EQ(ReadText(file), "{}\n");
    second.SetInt("inputMethod", 1);
    EXPECT_EQ(Preferences(file).GetInt("inputMethod"), 1);
}

// Many processes saving at once: each writes a temporary of its own and takes its turn on the
// folder, so no save fails and no process's change is lost.
TEST_F(PreferencesTest, ManyProcessesSavingAtOnceNeverFailAndLoseNothing) {
    const fs::path file = dir_ / "preferences.json";
    constexpr int kProcesses = 10;
    constexpr int kSaves = 6;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must leave through _exit. Falling out of this block would make it fork
        // children of its own, and finishing the test would run TearDown and delete the folder
        // that the others are still using.
        if (pid == 0) {
            ConsoleCapture cap;
            Preferences prefs(file);
            bool saved = true;
            for (int s = 0; s < kSaves; ++s) {
                // p * 6 + s gives each of the values 0 to 59 once, and the highest wins, so 59
                // must remain whatever order the processes finish in. Each bestLevel key belongs
                // to one process, so a lost change shows up as a missing or low entry.
                prefs.SetInt("currentScene", p * kSaves + s);
                prefs.SetInt("bestLevel." + std::to_string(p), s);
                // Save is asked for its result because the setters' own saves are not checked
                // here. Once false, saved stays false, and the child reports it as exit code 1.
                saved = saved && prefs.Save();
            }
            ::_exit(saved && cap.Lines().empty() ? 0 : 1);
        }
        children.push_back(pid);
    }
    int failed = 0;
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal has no exit code to read, so WIFEXITED is asked first; such a
        // child counts as failed too.
        failed += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    }
    EXPECT_EQ(failed, 0) << "processes with a failed save or a console line";
    const Preferences stored(file);
    EXPECT_EQ(stored.GetInt("currentScene"), kProcesses * kSaves - 1);
    for (int p = 0; p < kProcesses; ++p) {
        EXPECT_EQ(stored.GetInt("bestLevel." + std::to_string(p), -1), kSaves - 1) << p;
    }
    // Just the settings file may remain: no temporary, and no lock file from taking turns.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
        EXPECT_EQ(entry.path(), file) << "left behind";
    }
}

// A settings file that is a link (kept in a dotfiles folder, say) stays a link: its target is
// the file saved, beside the target.
TEST_F(PreferencesTest, LinkedFileIsSavedAtItsTargetAndStaysALink) {
    const fs::path real = dir_ / "dotfiles" / "powerlane.json";
    const fs::path link = dir_ / "config" / "preferences.json";
    fs::create_directories(real.parent_path());
    fs::create_directories(link.parent_path());
    WriteText(real, "{\"currentScene\": 3}");
    // A relative link is resolved from the folder that holds it, here config, and not from the
    // working directory. A store that opens the target by the raw link text would miss it.
    fs::create_symlink("../dotfiles/powerlane.json", link);
    {
        ConsoleCapture cap;
        Preferences prefs(link);
        EXPECT_EQ(prefs.GetInt("currentScene"), 3);
        prefs.SetInt("currentScene", 4);
        EXPECT_TRUE(cap.Lines().empty());
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Preferences(real).GetInt("currentScene"), 4);
    // The single entry is the link itself. A temporary or any other file left beside the link
    // would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(link.parent_path()), fs::directory_iterator()),
              1);
}

// One warning for the first failed save, then silence while the run keeps its changes in
// memory; the file that could not be replaced is left exactly as it was.
TEST_F(PreferencesTest, SaveThatCannotWriteWarnsOnceKeepsChangesAndLeavesTheFileAsItIs) {
    const std::string kept = "{\n    \"currentScene\": 3\n}\n";
    // make sets up the fault and undo lifts it. Both get the full path, since the second case
    // breaks the parent folder rather than the file.
    const struct {
        const char* fault;
        fs::path file;  // relative to the case's folder
        std::function<void(const fs::path& file)> make;
        std::function<void(const fs::path& file)> undo;
    } cases[] = {
        {"a read-only file", "preferences.json",
         [&](const fs::path& file) {
             WriteText(file, kept);
             // Renaming over a file takes write access to its folder, not to the file, so the
             // store has to respect this mode of its own accord.
             fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
         },
         [](const fs::path& file) { fs::permissions(file, fs::perms::owner_all); }},
        {"a folder that cannot be made (a file in its place)", "config/preferences.json",
         [](const fs::path& file) { WriteText(file.parent_path(), "not a folder"); },
         [](const fs::path& file) { fs::remove(file.parent_path()); }},
        {"a non-empty folder in the file's place", "preferences.json",
         [](const fs::path& file) { fs::create_directories(file / "keep"); },
         [](const fs::path& file) { fs::remove_all(file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const fs::path folder = dir_ / std::to_string(&c - cases);
        fs::create_directories(folder);
        const fs::path file = folder / c.file;
        ConsoleCapture cap;
        // Opened before the fault exists, so loading has nothing to complain about and the line
        // counted below comes from a save.
        Preferences prefs(file);
        c.make(file);
        // Empty when no regular file is there; the comparison further down is skipped in that
        // case.
        const std::string before = fs::is_regular_file(file) ? ReadText(file) : "";
        prefs.SetInt("currentScene", 5);
        // From here the setters do not save by themselves, so each Flush is one attempt: 18
        // failures on top of the immediate save that already failed.
        prefs.SetDeferred(true);
        for (int step = 0; step < 18; ++step) {  // a slider drag
            prefs.SetFloat("musicVolume", static_cast<float>(step) / 18.0f);
            EXPECT_FALSE(prefs.Flush());
        }
        EXPECT_EQ(cap.Lines().size(), 1u) << "one line, however many saves fail";
        EXPECT_EQ(CountLevel(cap, LogLevel::Warning), 1);
        EXPECT_TRUE(cap.Contains(file.string()));
        EXPECT_EQ(prefs.GetInt("currentScene"), 5) << "the run's changes hold in memory";
        if (fs::is_regular_file(file)) {
            EXPECT_EQ(ReadText(file), before);
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
        }

        // Once a save succeeds the store writes everything it kept, and a later fault is
        // worth a line again.
        c.undo(file);
        EXPECT_TRUE(prefs.Save());
        EXPECT_EQ(Preferences(file).GetInt("currentScene"), 5);
        // The last step of the drag was 17, so 17/18 is the value still held in memory. Both sides
        // do the same float division, which makes exact equality fair.
        EXPECT_EQ(Preferences(file).GetFloat("musicVolume"), 17.0f / 18.0f);
        // Clears the folder so that make can set up the same fault again for the same store. The
        // successful save in between is what makes the second line due.
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make(file);
        prefs.SetFloat("musicVolume", 0.5f);
        EXPECT_FALSE(prefs.Flush());
        EXPECT_EQ(cap.Lines().size(), 2u);
    }
}

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    // The name is kept as a pointer and must outlive this object, which string literals do. The
    // old value is copied, because a later setenv may invalidate what getenv returned.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        Apply(value);
    }
    // If the variable was not set before, old_ is empty and the variable is unset again rather
    // than left blank.
    ~ScopedEnv() { Apply(old_); }
    // A copy would restore the old value a second time, possibly after the scope had ended.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& value) {
        // No value and an empty value are different cases: the first removes the variable, the
        // second leaves it set to nothing. The final 1 lets setenv replace an existing value.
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
    // Saved at once, before the deferral starts, so that the file holds a key whose deferred
    // deletion can be observed.
    prefs.SetInt("inputMethod", 1);
    prefs.SetDeferred(true);
    prefs.SetFloat("musicVolume", 0.25f);
    prefs.SetFloat("musicVolume", 0.5f);
    prefs.DeleteKey("inputMethod");
    EXPECT_EQ(prefs.GetFloat("musicVolume"), 0.5f) << "the value holds in memory at once";
    // Each check opens a new store, which sees just what is in the file and none of the changes
    // held by prefs.
    EXPECT_EQ(Preferences(file).GetInt("inputMethod"), 1);
    EXPECT_FALSE(Preferences(file).HasKey("musicVolume"));
    EXPECT_TRUE(prefs.pending());

    EXPECT_TRUE(prefs.Flush());
    EXPECT_FALSE(prefs.pending());
    EXPECT_EQ(Preferences(file).GetFloat("musicVolume"), 0.5f);
    EXPECT_FALSE(Preferences(file).HasKey("inputMethod"));

    // With the file gone, a needless write would show itself by bringing it back.
    fs::remove(file);
    EXPECT_TRUE(prefs.Flush());
    EXPECT_FALSE(fs::exists(file)) << "a flush with nothing pending wrote the file";

    prefs.SetFloat("soundVolume", 0.75f);
    // Ending the deferral must itself save what is pending, as no Flush follows.
    prefs.SetDeferred(false);
    EXPECT_EQ(Preferences(file).GetFloat("soundVolume"), 0.75f)
        << "ending the deferral wrote nothing";
    prefs.SetInt("inputMethod", 2);
    EXPECT_EQ(Preferences(file).GetInt("inputMethod"), 2) << "writes are immediate again";
}

// Without a usable home the game keeps its settings in memory rather than in whatever folder
// it was started from, and never makes a home of its own.
TEST(PreferencesDefaultPathTest, FollowsXdgConfigHomeThenAnExistingHomeElseMemory) {
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        fs::path expected;
    };
    const fs::path home = fs::temp_directory_path();
    const fs::path missing = home / ("powerlane-no-home-" + std::to_string(::getpid()));
    // An empty expected path stands for memory only and goes with exactly one warning. A relative
    // XDG value is passed over in favour of HOME, just like an empty one, while a HOME that is
    // relative, empty or missing leaves nothing to fall back on.
    const std::vector<Case> cases = {
        {"xdg set", "/xdg/config", home.string(), "/xdg/config/powerlane/preferences.json"},
        {"xdg unset", std::nullopt, home.string(), home / ".config/powerlane/preferences.json"},
        {"xdg empty", "", home.string(), home / ".config/powerlane/preferences.json"},
        {"xdg relative", "relative/config", home.string(),
         home / ".config/powerlane/preferences.json"},
        {"nothing set", std::nullopt, std::nullopt, ""},
        {"home empty", std::nullopt, "", ""},
        {"home missing", std::nullopt, missing.string(), ""},
        {"home relative", std::nullopt, "racer", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are set before DefaultPath reads them and go back to their old values at
        // the end of each round, so no case sees the settings of another.
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv homeEnv("HOME", c.home);
        ConsoleCapture cap;
        EXPECT_EQ(Preferences::DefaultPath(), c.expected);
        EXPECT_EQ(CountLevel(cap, LogLevel::Warning), c.expected.empty() ? 1 : 0);
        EXPECT_FALSE(fs::exists(missing)) << "a missing home was created";
    }
}

}  // namespace
}  // namespace engine
