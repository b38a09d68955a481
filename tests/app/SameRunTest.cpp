#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/InputRecord.h"
#include "app/RunProgram.h"

namespace fs = std::filesystem;

namespace {

using app_test::TempDir;
using Ran = app_test::GameRun;
using app_test::ReadWholeFile;

Ran RunBinary(const std::string& args, const TempDir& dir) {
    return app_test::RunGameIn(args, dir);
}

// The wall-clock parts of a run: the log's time stamps and the summary's speed.
std::string WithoutClock(const std::string& text) {
    static const std::regex stamp(R"(\d\d\.\d\d \d\d:\d\d:\d\d)");
    static const std::regex speed(R"(, \d+ game seconds per second)");
    return std::regex_replace(std::regex_replace(text, stamp, "MM.DD hh:mm:ss"), speed, "");
}

int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace

// One scene, seed and input: the same run, summary and log alike, every time it is played.
TEST(SameRunTest, SeedAndInputGiveTheSameSummaryAndLogLines) {
    const char* runs[] = {
        "--scene 2 --seed 1 --seconds 40 --autopilot",
        "--scene 5 --seed 77 --seconds 40 --autopilot",
        "--scene 9 --seed 2026 --seconds 30 --press U@3,N@9",
    };
    for (const char* args : runs) {
        SCOPED_TRACE(args);
        TempDir a, b;
        const Ran first = RunBinary(std::string("--headless ") + args, a);
        const Ran second = RunBinary(std::string("--headless ") + args, b);
        ASSERT_EQ(first.exitCode, 0) << first.err;
        ASSERT_EQ(second.exitCode, 0) << second.err;
        EXPECT_EQ(WithoutClock(first.out), WithoutClock(second.out));
        EXPECT_EQ(WithoutClock(first.err), WithoutClock(second.err));
        EXPECT_NE(first.err.find("#MyLog"), std::string::npos) << "the log was compared";
    }
}

// A recorded run replays to the same summary and log without its flags, and the replay leaves
// the player's settings alone.
TEST(SameRunTest, RecordedRunReplaysToTheSameSummary) {
    TempDir dir;
    const fs::path record = dir.path() / "run.rec";
    const Ran played = RunBinary(
        "--headless --scene 4 --seed 9 --seconds 45 --autopilot --press "
        "N@20 --record '" +
            record.string() + "'",
        dir);
    ASSERT_EQ(played.exitCode, 0) << played.err;

    TempDir elsewhere;
    const Ran replayed = RunBinary("--replay '" + record.string() + "'", elsewhere);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(WithoutClock(replayed.out), WithoutClock(played.out));
    EXPECT_EQ(WithoutClock(replayed.err), WithoutClock(played.err));
    EXPECT_NE(played.out.find("merges"), std::string::npos);
    for (const auto& entry : fs::recursive_directory_iterator(elsewhere.path() / "config")) {
        ADD_FAILURE() << "a replay wrote " << entry.path();
    }
}

// The same input plays to another outcome with another game or other content, so such a record
// is refused on one line naming what differs, with both values, unless the player insists. A
// record from before the header named them replays with one warning, as it always did.
TEST(SameRunTest, RecordFromAnotherGameOrOtherContentIsRefusedUnlessReplayedAnyway) {
    TempDir dir;
    const fs::path own = dir.path() / "own.rec";
    const std::string play = "--headless --scene 2 --seed 4 --seconds 3 --autopilot ";
    const Ran played = RunBinary(play + "--record '" + own.string() + "'", dir);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::string text = ReadWholeFile(own);
    const std::string version = std::string("\"game\":\"") + POWERLANE_VERSION + "\"";
    ASSERT_NE(text.find(version), std::string::npos) << text.substr(0, 200);
    const size_t contentAt = text.find("\"content\":\"");
    ASSERT_NE(contentAt, std::string::npos) << text.substr(0, 200);
    const std::string fingerprint = text.substr(contentAt + 11, 16);

    // Content edited by a byte: the record made with it does not pass for the game's own.
    const fs::path edited = dir.path() / "content";
    fs::copy(POWERLANE_TEST_CONTENT_DIR, edited, fs::copy_options::recursive);
    std::ofstream(edited / "build.json", std::ios::app) << " ";
    const fs::path other = dir.path() / "other.rec";
    ASSERT_EQ(
        RunBinary(play + "--content '" + edited.string() + "' --record '" + other.string() + "'",
                  dir)
            .exitCode,
        0);

    const auto rewritten = [&](const std::string& from, const std::string& to) {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    const struct {
        const char* name;
        std::string text;  // empty: the record made with the edited content
        std::vector<std::string> says;
    } cases[] = {
        {"another game version",
         rewritten(version, "\"game\":\"0.0.9\""),
         {"by game version \"0.0.9\" (this is \"" POWERLANE_VERSION "\")"}},
        {"other content", "", {"with other content (\"", "this content is \"" + fingerprint}},
        {"both",
         rewritten(version + ",\"content\":\"" + fingerprint + "\"",
                   "\"game\":\"0.0.9\",\"content\":\"0\""),
         {"\"0.0.9\"", " and with other content (\"0\";"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path record = other;
        if (!c.text.empty()) {
            record = dir.path() / "edited.rec";
            std::ofstream(record, std::ios::binary | std::ios::trunc) << c.text;
        }
        const Ran refused = RunBinary("--replay '" + record.string() + "'", dir);
        EXPECT_EQ(refused.exitCode, 1) << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1) << refused.err;
        EXPECT_NE(refused.err.find(record.string()), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("--replay-anyway"), std::string::npos) << refused.err;
        for (const std::string& part : c.says) {
            EXPECT_NE(refused.err.find(part), std::string::npos) << refused.err;
        }
        const Ran anyway = RunBinary("--replay '" + record.string() + "' --replay-anyway", dir);
        EXPECT_EQ(anyway.exitCode, 0) << anyway.err;
        EXPECT_NE(anyway.out.find("scene 2 (Map1)"), std::string::npos) << anyway.out;
        EXPECT_EQ(CountOf(anyway.err, "replaying it anyway"), 1) << anyway.err;
    }

    // A version 1 record names neither: it replays to the same summary, after one warning.
    std::string old = text;
    old.replace(old.find("\"version\":2"), 11, "\"version\":1");
    old.erase(old.find(version), version.size() + 1);
    old.erase(old.find("\"content\":\""), 11 + 16 + 2);
    const fs::path oldRecord = dir.path() / "old.rec";
    std::ofstream(oldRecord, std::ios::binary) << old;
    const Ran replayed = RunBinary("--replay '" + oldRecord.string() + "'", dir);
    EXPECT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(WithoutClock(replayed.out), WithoutClock(played.out));
    EXPECT_EQ(CountOf(replayed.err, "is version 1"), 1) << replayed.err;
}

// A record cut off mid-line (a full disk, a crash) replays its whole frames, with one warning
// naming the cut line, to the summary of a run of that many frames.
TEST(SameRunTest, RecordCutOffMidLineReplaysItsWholeFramesWithOneWarning) {
    TempDir dir;
    const fs::path record = dir.path() / "run.rec";
    ASSERT_EQ(RunBinary("--headless --scene 2 --seed 5 --seconds 2 --autopilot --record '" +
                            record.string() + "'",
                        dir)
                  .exitCode,
              0);
    std::string text = app_test::ReadWholeFile(record);
    // Cut in the middle of the line of frame 60: frames 0 to 59 are whole.
    const size_t frame60 = text.find("{\"frame\":60,");
    ASSERT_NE(frame60, std::string::npos);
    text.resize(frame60 + 12);
    std::ofstream(record, std::ios::binary | std::ios::trunc) << text;

    const Ran replayed = RunBinary("--replay '" + record.string() + "'", dir);
    EXPECT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_NE(replayed.out.find(" 60 frames"), std::string::npos) << replayed.out;
    size_t warnings = 0;
    for (size_t at = replayed.err.find("is cut off"); at != std::string::npos;
         at = replayed.err.find("is cut off", at + 1)) {
        ++warnings;
    }
    EXPECT_EQ(warnings, 1u) << replayed.err;
    EXPECT_NE(replayed.err.find("line 62"), std::string::npos) << replayed.err;
}

// A record that is not one, is broken or comes from a newer build is refused before any frame
// runs: one line naming the file, the bad-input exit code, no summary.
TEST(SameRunTest, BrokenOrForeignRecordIsRefusedOnOneLine) {
    const std::string made = R"({"format":"powerlane input record","version":2,"game":")" +
                             std::string(POWERLANE_VERSION) + R"(","content":")" +
                             powerlane::ContentFingerprint(POWERLANE_TEST_CONTENT_DIR) + "\",";
    const std::string head = made + R"("scene":2,"seed":3,"noAds":false,"preferences":{}})"
                                    "\n";
    const std::string frame0 = R"({"frame":0,"dt":0.016})"
                               "\n";
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"empty", "", "is empty"},
        {"not JSON", "hello\n", "not a Powerlane input record"},
        {"foreign JSON",
         R"({"format":"something else","version":1})"
         "\n",
         "not a Powerlane input record"},
        {"newer version",
         R"({"format":"powerlane input record","version":3})"
         "\n",
         "version 3"},
        {"scene missing",
         R"({"format":"powerlane input record","version":1,"seed":3})"
         "\n",
         "\"scene\""},
        {"scene not built", made + R"("scene":99,"seed":3,"noAds":false,"preferences":{}})" + "\n",
         "scene 99"},
        {"frame out of order", head + R"({"frame":1,"dt":0.016})" + "\n", "frame 0"},
        {"step beyond range", head + R"({"frame":0,"dt":1e999})" + "\n", "line 2"},
        {"negative step", head + R"({"frame":0,"dt":-0.5})" + "\n", "\"dt\""},
        {"unknown key", head + frame0 + R"({"frame":1,"dt":0.016,"keys":["Hyper"]})" + "\n",
         "\"keys\""},
        {"unknown field", head + R"({"frame":0,"dt":0.016,"mood":1})" + "\n", "\"mood\""},
        {"bad touch", head + R"({"frame":0,"dt":0.016,"touches":[[1,"Pressed",0,0,0]]})" + "\n",
         "\"touches\""},
        {"header cut off", R"({"format":"powerlane input record","version":1,"scene":2)",
         "cut off"},
        {"wrong end", head + frame0 + R"({"end":7})" + "\n", "closing line"},
        {"after the end", head + frame0 + R"({"end":1})" + "\n" + frame0, "follows"},
        {"endless line", head + std::string(100000, ' ') + "\n", "longer than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path record = dir.path() / "bad.rec";
        std::ofstream(record, std::ios::binary) << c.text;
        const Ran ran = RunBinary("--replay '" + record.string() + "'", dir);
        EXPECT_EQ(ran.exitCode, 1) << ran.err;
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << ran.err;
        EXPECT_NE(ran.err.find(record.string()), std::string::npos) << ran.err;
        EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
    }
    TempDir dir;
    for (const fs::path& where : {dir.path() / "missing.rec", dir.path()}) {
        const Ran ran = RunBinary("--replay '" + where.string() + "'", dir);
        EXPECT_EQ(ran.exitCode, 1) << ran.err;
        EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << ran.err;
    }
}
