/*
 * Plays maps to a loss or a win and checks the screens, timing, stored progress and speed
 * multiplier that follow. Losses come from LoseAllLives, wins from merges or the N key; several
 * tests then sample just before and just after a delayed screen is due. Progress is read from the
 * "currentScene" preference with -1 as the default, so a value that was never written can be told
 * apart. The slow-down tests step 5 ms frames, which lets a frame count stand for an exact time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/RunProgram.h"
#include "player/MapHarness.h"

using namespace map_test;

namespace {

// Reads the alpha that the fade changes over time. The screen and its image must exist, as neither
// lookup is checked.
float DefeatAlpha(const Map& map) {
    return map.FindAny("Canvas/GameOverScreen")->Get<engine::Image>()->color.a;
}

// The game's content with a build list cut after `scenes` scenes, as if the maps after them
// had never been made.
class ShorterBuildList {
public:
    // `scenes` must not exceed the list's length, or the erase starts past its end. A value of 7
    // keeps indices 0 to 6 and so makes map 6 the last one.
    explicit ShorterBuildList(int scenes) {
        namespace fs = std::filesystem;
        const fs::path content = POWERLANE_TEST_CONTENT_DIR;
        for (const char* folder : {"Scenes", "Prefabs"}) {
            // Links the folders instead of copying them, so that build.json is the only content
            // that differs.
            fs::create_directory_symlink(content / folder, dir_.path() / folder);
        }
        nlohmann::json build = nlohmann::json::parse(std::ifstream(content / "build.json"));
        build["scenes"].erase(build["scenes"].begin() + scenes, build["scenes"].end());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a Map can read it.
        std::ofstream(dir_.path() / "build.json") << build.dump();
    }
    std::string path() const { return dir_.path().string(); }

private:
    app_test::TempDir dir_;
};

}  // namespace

TEST(RunEndingsTest, LastLifeLostShowsNoDefeatScreenOrShowsItEarlyOrFadesItWrong) {
    Map map;
    map.LoseAllLives();
    EXPECT_EQ(map.gm->lives, 0);
    EXPECT_FLOAT_EQ(map.gm->Speed(), 0.0f);
    // For the 2 s before the screen the run is still on.
    EXPECT_EQ(map.gm->CurrentGameState(), GameState::On);
    // The samples at 1.9 s and 2.1 s bracket the 2 s delay, so a screen that comes early fails as
    // surely as one that comes late.
    map.Seconds(1.9f);
    EXPECT_FALSE(map.Shown("Canvas/GameOverScreen"));
    EXPECT_FALSE(map.gm->IsGameOver());

    map.Seconds(0.2f);
    EXPECT_TRUE(map.Shown("Canvas/GameOverScreen"));
    EXPECT_TRUE(map.gm->IsGameOver());
    EXPECT_EQ(map.gm->CurrentGameState(), GameState::Pause);
    // A lost run enters Pause with the time scale still at 1, unlike a won one, which brings it to
    // 0 along with its screen.
    EXPECT_FLOAT_EQ(map.world.time().timeScale, 1.0f);

    map.Seconds(3.2f);
    EXPECT_FLOAT_EQ(DefeatAlpha(map), 59.0f / 60.0f);
    // The same alpha a second later shows that the fade has ended at 59/60 and was not merely
    // passing through it.
    map.Seconds(1.0f);
    EXPECT_FLOAT_EQ(DefeatAlpha(map), 59.0f / 60.0f);
}

TEST(RunEndingsTest, AMergeAfterTheLastLifeChangesNothingAndTheRunStaysLost) {
    struct Case {
        const char* name;
        int mergesFirst;  // 9: the late merge would have reached 2048
    };
    for (const Case c : {Case{"at level 2", 0}, Case{"at level 1024", 9}}) {
        SCOPED_TRACE(c.name);
        Map map;
        map.Frames(1);
        for (int merge = 0; merge < c.mergesFirst; ++merge) {
            map.Merge();
        }
        map.LoseAllLives();
        ASSERT_EQ(map.gm->lives, 0);
        // Taken once the run is lost; the merge and the crash below must leave the count
        // unchanged.
        const size_t codes = map.codes.size();
        map.Frames(30);
        map.Merge();
        map.Frames(30);
        map.Crash(kAhead);
        EXPECT_EQ(map.codes.size(), codes) << "the car still reported contacts";
        EXPECT_EQ(map.gm->CurrentLevel(), c.mergesFirst);
        EXPECT_EQ(map.gm->lives, 0);
        EXPECT_FLOAT_EQ(map.gm->Speed(), 0.0f);

        // Together with the 60 frames stepped since the loss, this passes the 2 s delay, which
        // shows that the late merge and crash did not hold the screen back.
        map.Seconds(1.2f);
        EXPECT_TRUE(map.Shown("Canvas/GameOverScreen"));
        EXPECT_TRUE(map.gm->IsGameOver());
        EXPECT_FALSE(map.Shown("Canvas/MissionAccomplishedScreen"));
        EXPECT_EQ(map.world.preferences().GetInt("currentScene", -1), -1)
            << "a lost run wrote progress";
    }
}

TEST(RunEndingsTest, TestModeEndsTheRunOrStopsCountingAtZero) {
    Map map({.isTestMode = true});
    map.LoseAllLives();
    // A hit within the cooldown costs no life, so the wait is needed for the count to go from 0 to
    // -1.
    map.PastCooldown();
    map.Crash(kAhead);
    EXPECT_EQ(map.gm->lives, -1);
    // A plain lives / 3 would give a negative fill here, so the value has to stop at 0.
    EXPECT_EQ(map.Find("Canvas/Hud/LivesBar")->Get<engine::Image>()->fillAmount, 0.0f)
        << "the lives bar's fill left [0, 1]";
    map.Seconds(2.5f);
    EXPECT_FALSE(map.Shown("Canvas/GameOverScreen"));
    EXPECT_FALSE(map.gm->IsGameOver());
    EXPECT_EQ(map.gm->CurrentGameState(), GameState::On);
    EXPECT_GT(map.gm->Speed(), 0.0f);
}

TEST(RunEndingsTest, WonMapKeepsPlayingOrShowsTheVictoryScreenBeforeTheSpinOrForgetsProgress) {
    struct Case {
        const char* name;
        bool byMerges;
    };
    for (const Case c : {Case{"ten merges to 2048", true}, Case{"key N", false}}) {
        SCOPED_TRACE(c.name);
        Map map;
        map.Frames(1);
        if (c.byMerges) {
            // The first level is 2 and each merge doubles it, so ten merges give 2 × 2^10 = 2048.
            for (int merge = 0; merge < 10; ++merge) {
                map.Merge();
            }
            EXPECT_EQ(map.gm->playerLevel, CarLevel::_2048);
        } else {
            map.world.input().TapKey(engine::Key::N);
            map.Frames(1);
        }
        EXPECT_EQ(map.gm->CurrentGameState(), GameState::Pause);
        // The next map's index is stored as soon as the run is won, about 2 s before the victory
        // screen.
        EXPECT_EQ(map.world.preferences().GetInt("currentScene", -1), kMapBuildIndex + 1);
        EXPECT_FALSE(map.player->Interactable());

        map.Seconds(1.9f);
        EXPECT_FALSE(map.Shown("Canvas/MissionAccomplishedScreen"));
        EXPECT_FLOAT_EQ(map.world.time().timeScale, 1.0f);
        map.Seconds(0.2f);
        EXPECT_TRUE(map.Shown("Canvas/MissionAccomplishedScreen"));
        EXPECT_FALSE(map.Shown("Canvas/GamePassedScreen"));
        EXPECT_TRUE(map.Shown("Player/Confetti"));
        EXPECT_FLOAT_EQ(map.world.time().timeScale, 0.0f);
        // The spin ends turned by 100 degrees, with the road stopped.
        EXPECT_NEAR(map.gm->GlobalSpeedMultiplier(), 0.0f, 1e-5f);
        // The dot is the cosine of half the remaining angle, so 0.99999 allows an error of about
        // half a degree. The absolute value accepts either sign of the quaternion.
        EXPECT_GT(std::abs(glm::dot(map.player->object().localRotation(),
                                    engine::EulerDegrees({0.0f, 100.0f, 0.0f}))),
                  0.99999f);
    }
}

TEST(RunEndingsTest, SlowDownAfterAHitHoldsOrRampsWrong) {
    // Frames of 5 ms divide the 0.02 s ramp steps, so every step ends on a frame.
    constexpr float kFine = 1.0f / 200.0f;
    struct Case {
        const char* name;
        engine::Vec3 offset;
        float knockedTo;
        float hold;  // seconds before the ramp
        // Number of ramp steps, counting the first one, which falls on the frame where the hold
        // ends.
        int steps;
        float endsAt;
    };
    const Case cases[] = {{"front", kAhead, -1.5f, 0.4f, 31, 1.0416f},
                          {"side", kRightSide, 0.7f, 0.3f, 21, 1.0311f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map;
        map.Frames(1);
        map.Crash(c.offset, kFine);
        // Entry i is the multiplier i × 5 ms after the crash frame, with the knocked value itself
        // at 0.
        std::vector<float> m{map.gm->GlobalSpeedMultiplier()};
        for (int i = 0; i < 400; ++i) {
            map.Frames(1, kFine);
            m.push_back(map.gm->GlobalSpeedMultiplier());
        }
        // Adding 0.5 rounds to the nearest frame, as the float quotient may fall just short of a
        // whole number. The holds come to 80 frames for the front and 60 for the side.
        const int holdFrames = static_cast<int>(c.hold / kFine + 0.5f);
        EXPECT_FLOAT_EQ(m[0], c.knockedTo);
        EXPECT_FLOAT_EQ(m[holdFrames - 1], c.knockedTo);
        // The ramp starts from 0 after a front hit and from the knocked value after a side hit.
        const float rampFrom = c.knockedTo < 0.0f ? 0.0f : c.knockedTo;
        EXPECT_NEAR(m[holdFrames], rampFrom + 0.0001f, 1e-6f);

        int changes = 0;
        // Starts one past the hold's end because the change on that frame is the first step; the +
        // 1 below counts it.
        for (size_t i = holdFrames + 1; i < m.size(); ++i) {
            changes += m[i] != m[i - 1] ? 1 : 0;
        }
        EXPECT_EQ(changes + 1, c.steps);
        // The last step comes (steps - 1) × 0.02 s into the ramp; its wait ends the routine.
        const int lastStep = holdFrames + (c.steps - 1) * 4;
        // Four frames make one 0.02 s step, so the front ramp ends at 80 + 30 × 4 = 200 and the
        // side one at 60 + 20 × 4 = 140. The ramp stops on the first step that reaches 1 or more,
        // hence final values slightly above 1.
        EXPECT_LT(m[lastStep - 1], 1.0f);
        EXPECT_NEAR(m[lastStep], c.endsAt, 1e-4f);
        // At least 200 of the 400 frames follow the last step, so a ramp that kept running would
        // show here.
        EXPECT_FLOAT_EQ(m.back(), m[lastStep]);
    }
}

// Progress is the build index of the furthest map opened; winning any map stores the larger of
// it and the next map's index, and the last map shows the game-passed screen instead.
TEST(RunEndingsTest, WinStoresProgressThatNeverFallsAndTheLastMapShowsTheGamePassedScreen) {
    struct Case {
        const char* name;
        int buildIndex;
        // Progress already on record before the win; nullopt leaves the preference unset.
        std::optional<int> stored;
        int expected;
        const char* screen;
        int buildListLength = 0;  // the game's own list
    };
    // Taken from the real build list, so the last-map case follows the list when maps are added.
    const int last =
        engine::Content(POWERLANE_TEST_CONTENT_DIR, POWERLANE_TEST_GENERATED_DIR).sceneCount() - 1;
    // In the third case the stored 7 is larger than the next map's index and must survive. Winning
    // the last map stores an index one past the list's end, such as 7 for a list of 7 scenes.
    const Case cases[] = {
        {"first win", kMapBuildIndex, std::nullopt, kMapBuildIndex + 1,
         "Canvas/MissionAccomplishedScreen"},
        {"behind the record", kMapBuildIndex, kMapBuildIndex, kMapBuildIndex + 1,
         "Canvas/MissionAccomplishedScreen"},
        {"an early map won again", kMapBuildIndex, 7, 7, "Canvas/MissionAccomplishedScreen"},
        {"the last map", last, last, last + 1, "Canvas/GamePassedScreen"},
        {"the last map of a shorter build list", 6, 6, 7, "Canvas/GamePassedScreen", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the map so that it is destroyed after it, which keeps the content
        // directory's owner alive while the map is in use.
        std::optional<ShorterBuildList> shorter;
        if (c.buildListLength) {
            shorter.emplace(c.buildListLength);
        }
        Map map({.buildIndex = c.buildIndex,
                 .content = shorter ? shorter->path() : POWERLANE_TEST_CONTENT_DIR});
        if (c.stored) {
            map.world.preferences().SetInt("currentScene", *c.stored);
        }
        map.Frames(1);
        map.world.input().TapKey(engine::Key::N);
        map.Frames(1);
        EXPECT_EQ(map.world.preferences().GetInt("currentScene", -1), c.expected);
        map.Seconds(2.1f);
        for (const char* screen : {"Canvas/MissionAccomplishedScreen", "Canvas/GamePassedScreen"}) {
            // Converted to a string because comparing two const char pointers would compare
            // addresses. Each screen is checked, so showing both fails too.
            EXPECT_EQ(map.Shown(screen), std::string(screen) == c.screen) << screen;
        }
    }
}

// The buttons of the end screens: the next map is the next build index, the main menu is the
// first scene.
TEST(RunEndingsTest, NextMapAndMainMenuLoadTheirScenes) {
    struct Case {
        const char* name;
        // The handler is called directly on the run manager, with no tap on a button.
        void (GameManager::*press)();
        int from, to;
    };
    const Case cases[] = {
        {"next map from the first", &GameManager::StartNextMap, kMapBuildIndex, kMapBuildIndex + 1},
        {"next map from the fourth", &GameManager::StartNextMap, 5, 6},
        {"main menu", &GameManager::OpenMainMenu, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map({.buildIndex = c.from});
        map.Frames(1);
        (map.gm->*c.press)();
        EXPECT_EQ(map.world.activeSceneBuildIndex(), c.from) << "a load waits for the frame's end";
        map.Frames(1);
        EXPECT_EQ(map.world.activeSceneBuildIndex(), c.to);
    }
}

TEST(RunEndingsTest, DefeatScreenStartsTransparentAndFadesIn) {
    Map map;
    map.LoseAllLives();
    // Stops on the very first frame that shows the screen; a fixed wait could step past a flash at
    // full alpha.
    ASSERT_TRUE(map.FramesUntil([&] { return map.Shown("Canvas/GameOverScreen"); }, 3 * 60));
    EXPECT_EQ(DefeatAlpha(map), 0.0f) << "the defeat screen flashed at its own colour";
    float last = 0.0f;
    for (int frame = 0; frame < 4 * 60; ++frame) {
        map.Frames(1);
        // Equal values are allowed because the fade finishes before these 240 frames do.
        EXPECT_GE(DefeatAlpha(map), last) << "frame " << frame;
        last = DefeatAlpha(map);
    }
    EXPECT_FLOAT_EQ(last, 59.0f / 60.0f);
}

// A hit during the slow-down of an earlier one starts its own routine beside it: the new knock
// holds only as long as the earlier ramp leaves it alone, and both ramps end by themselves.
TEST(RunEndingsTest, OverlappingSlowDownsRunSideBySide) {
    constexpr float kFine = 1.0f / 200.0f;
    Map map;
    map.Frames(1);
    map.Crash(kRightSide, kFine);
    // The side hit holds for 0.3 s, so this lands 0.2 s into a ramp that lasts 0.4 s.
    map.Seconds(0.5f, kFine);
    ASSERT_GT(map.gm->GlobalSpeedMultiplier(), 0.7f) << "the side ramp is under way";
    map.Crash(kAhead, kFine);
    EXPECT_FLOAT_EQ(map.gm->GlobalSpeedMultiplier(), -1.5f);
    // Shorter than the front hit's own 0.4 s hold, so a rise by now can only come from the side
    // ramp.
    map.Seconds(0.3f, kFine);
    EXPECT_GT(map.gm->GlobalSpeedMultiplier(), -1.5f)
        << "the side ramp stopped when the front hit came";
    map.Seconds(3.0f, kFine);
    const float settled = map.gm->GlobalSpeedMultiplier();
    EXPECT_GE(settled, 1.0f);
    map.Seconds(1.0f, kFine);
    EXPECT_EQ(map.gm->GlobalSpeedMultiplier(), settled) << "a ramp never ended";
}
