#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/RunProgram.h"

namespace fs = std::filesystem;

namespace {

using app_test::TempDir;
using Ran = app_test::GameRun;
using app_test::ReadWholeFile;

Ran RunBinary(const std::string& args, const TempDir& dir) {
    return app_test::RunGameIn(args, dir);
}

bool IsOneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

bool HoldsNoFile(const fs::path& dir) {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_directory()) {
            return false;
        }
    }
    return true;
}

}  // namespace

TEST(RunnerTest, ShippedBootSceneRunsItsFramesAndSummarisesOnOneLine) {
    TempDir dir;
    const Ran ran = RunBinary("--headless --scene 0 --seconds 2 --seed 1", dir);
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_TRUE(IsOneLine(ran.out)) << ran.out;
    EXPECT_NE(ran.out.find("Boot"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("120 frames"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("seed 1"), std::string::npos) << ran.out;
}

TEST(RunnerTest, PrefsFlagIsUsedInsteadOfTheUserConfigFolder) {
    TempDir dir;
    // Only a store that really opened this file moves a corrupt one aside.
    const fs::path prefs = dir.path() / "prefs.json";
    std::ofstream(prefs) << "not a preference file";

    const Ran ran = RunBinary(
        "--headless --scene 0 --seconds 1 --seed 1 --prefs '" + prefs.string() + "'", dir);
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_TRUE(fs::exists(prefs.string() + ".corrupt")) << ran.err;
    EXPECT_TRUE(HoldsNoFile(dir.path() / "config"));
    EXPECT_TRUE(HoldsNoFile(dir.path() / "home"));
}

TEST(RunnerTest, SceneBeyondTheBuildListIsUsageErrorOnOneLine) {
    TempDir dir;
    const Ran ran = RunBinary("--headless --scene 99 --seconds 1 --seed 1", dir);
    EXPECT_EQ(ran.exitCode, 2);
    EXPECT_EQ(ran.out, "") << "no summary of a run that never started";
    EXPECT_TRUE(IsOneLine(ran.err)) << ran.err;
    EXPECT_NE(ran.err.find("--scene 99"), std::string::npos) << ran.err;
}

// The clips are made by the build into its own folder; a run finds them there whichever content
// folder it loads, and a --generated folder without them shows as the sound manager's error.
TEST(RunnerTest, ClipsAreFoundInTheBuildsGeneratedFolder) {
    TempDir dir;
    const fs::path copy = dir.path() / "content";
    fs::copy(POWERLANE_TEST_CONTENT_DIR, copy, fs::copy_options::recursive);
    const fs::path empty = dir.path() / "nothing-generated";
    fs::create_directories(empty);
    struct Case {
        std::string flags;
        bool clipsFound;
    };
    const Case cases[] = {
        {"", true},
        {"--content '" + copy.string() + "'", true},
        {"--generated '" + empty.string() + "'", false},
    };
    for (const Case& c : cases) {
        // The boot scene starts the engine sound at once.
        const Ran ran = RunBinary("--headless --scene 0 --seconds 1 --seed 1 " + c.flags, dir);
        EXPECT_EQ(ran.exitCode, 0) << c.flags << "\n" << ran.err;
        EXPECT_EQ(ran.err.find("Failed to load UI sounds") == std::string::npos, c.clipsFound)
            << c.flags << "\n"
            << ran.err;
    }
}

// A scheduled click reaches the widget on the screen at its second, also while the game is
// paused; a path that names nothing on the screen is said once and skipped.
TEST(RunnerTest, ClicksPressTheWidgetsOnTheScreenByTheRunsOwnClock) {
    TempDir dir;
    const Ran menus = RunBinary(
        "--headless --scene 0 --seconds 2 --seed 1 --click Canvas/StartButton@0.5 "
        "--click Canvas/NoSuchButton@1",
        dir);
    ASSERT_EQ(menus.exitCode, 0) << menus.err;
    EXPECT_EQ(menus.out.rfind("scene 1 (MapSelection)", 0), 0u) << menus.out;
    EXPECT_NE(menus.err.find("--click: no widget Canvas/NoSuchButton is on the screen at 1 s"),
              std::string::npos)
        << menus.err;

    const Ran paused = RunBinary(
        "--headless --scene 2 --seconds 4 --seed 1 --click Canvas/PauseButton@1 "
        "--click Canvas/PauseScreen/ResumeButton@3",
        dir);
    ASSERT_EQ(paused.exitCode, 0) << paused.err;
    EXPECT_NE(paused.out.find("scene 2 (Map1): 2.0"), std::string::npos)
        << "two of the four seconds were paused: " << paused.out;
}
