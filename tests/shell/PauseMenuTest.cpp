/*
 * Plays the shipped game through taps, key presses and focus changes, and checks what pausing does
 * to the world's time scale, the screens shown and the saved preferences. Each test starts a new
 * Game on a preferences file in a folder of its own, acts through the harness, which steps frames
 * of 1/60 second, and then reads the menu's state and the world clock. A key press or focus change
 * takes effect only in a stepped frame, so the tests step at least one before they check.
 */
#include "shell/PauseMenu.h"

#include <string>

#include <gtest/gtest.h>

#include "run/GameManager.h"
#include "shell/GameSettings.h"
#include "shell/ShellHarness.h"

using namespace shell_test;

namespace {

const std::string kPauseButton = "Canvas/PauseButton";
const std::string kPauseScreen = "Canvas/PauseScreen";

PauseMenu& Menu(const Game& game) {
    return game.Get<PauseMenu>("PauseMenu");
}

}  // namespace

// However the run is paused, time stops and the menu shows; resuming gives back the run's own
// time scale: a slow-time perk goes on, a won map stays still, and a settings panel that was
// open when the window lost focus leaves the road running, not frozen.
TEST(PauseMenuTest, EveryWayOfPausingStopsTimeAndResumeRestoresIt) {
    // The steps are plain function pointers, so the lambdas in the table cannot capture; they take
    // the Game as an argument and use namespace constants for paths. The field resumed is the time
    // scale expected after resuming.
    struct Case {
        const char* name;
        void (*setUp)(Game&);
        void (*pause)(Game&);
        void (*resume)(Game&);
        float resumed;
    };
    const auto tapResume = [](Game& g) { g.Tap(kPauseScreen + "/ResumeButton"); };
    const auto pressEscape = [](Game& g) {
        g.world.input().TapKey(engine::Key::Escape);
        g.Frames(1);
    };
    // Focus comes back before the checks, so these cases also require that regaining it does not
    // resume the run by itself.
    const auto loseFocus = [](Game& g) {
        g.world.input().SetFocused(false);
        g.Frames(1);
        g.world.input().SetFocused(true);
        g.Frames(1);
    };
    const auto slowTime = [](Game& g) { g.world.time().timeScale = 0.4f; };
    const Case cases[] = {
        {"pause button", [](Game&) {}, [](Game& g) { g.Tap(kPauseButton); }, tapResume, 1.0f},
        {"escape", slowTime, pressEscape, pressEscape, 0.4f},
        {"focus lost", slowTime, loseFocus, tapResume, 0.4f},
        {"focus lost with the settings open", [](Game& g) { g.Tap(kSettingsButton); }, loseFocus,
         [](Game& g) {
             g.Tap(kCloseButton);
             g.Tap(kPauseScreen + "/ResumeButton");
         },
         1.0f},
        {"won map",
         [](Game& g) {
             g.world.input().TapKey(engine::Key::N);
             // 900 frames of 1/60 second give the win screen up to 15 seconds; the loop ends as
             // soon as it shows.
             for (int i = 0; i < 900 && !g.Shown("Canvas/MissionAccomplishedScreen"); ++i) {
                 g.Frames(1);
             }
             ASSERT_TRUE(g.Shown("Canvas/MissionAccomplishedScreen"));
         },
         loseFocus, tapResume, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Game game(dir.path() / "prefs.json", {.scene = kFirstMap});
        c.setUp(game);
        c.pause(game);
        EXPECT_TRUE(Menu(game).paused());
        EXPECT_TRUE(game.Shown(kPauseScreen));
        EXPECT_EQ(game.world.time().timeScale, 0.0f);
        // Exact equality holds here because a time scale of 0 must add nothing to the clock in any
        // of the ten frames.
        const double frozen = game.world.time().time;
        game.Frames(10);
        EXPECT_EQ(game.world.time().time, frozen);

        c.resume(game);
        EXPECT_FALSE(Menu(game).paused());
        EXPECT_FALSE(game.Shown(kPauseScreen));
        EXPECT_FALSE(game.Shown(kSettingsScreen));
        EXPECT_EQ(game.world.time().timeScale, c.resumed);
    }
}

// The settings opened from the pause menu close onto a game that is still paused.
TEST(PauseMenuTest, SettingsFromThePauseMenuCloseOntoThePause) {
    TempDir dir;
    Game game(dir.path() / "prefs.json", {.scene = kFirstMap});
    game.Tap(kPauseButton);
    game.Tap(kPauseScreen + "/SettingsButton");
    ASSERT_TRUE(game.Shown(kSettingsScreen));
    game.Tap(kCloseButton);
    EXPECT_FALSE(game.Shown(kSettingsScreen));
    EXPECT_TRUE(game.Shown(kPauseScreen));
    EXPECT_EQ(game.world.time().timeScale, 0.0f);

    // Escape closes the panel first, then resumes.
    game.Tap(kPauseScreen + "/SettingsButton");
    game.world.input().TapKey(engine::Key::Escape);
    game.Frames(1);
    EXPECT_FALSE(game.Shown(kSettingsScreen));
    EXPECT_TRUE(Menu(game).paused());
    game.Frames(1);
    game.world.input().TapKey(engine::Key::Escape);
    game.Frames(1);
    EXPECT_FALSE(Menu(game).paused());
    EXPECT_EQ(game.world.time().timeScale, 1.0f);
}

TEST(PauseMenuTest, RestartReloadsTheMapAndMainMenuLeavesForTheStartScreen) {
    TempDir dir;
    // The third map, build index 4, tells a restart of the current map from a return to the first
    // one at index 2.
    Game game(dir.path() / "prefs.json", {.scene = kFirstMap + 2, .adsFail = true});
    // The scene index is 4 before and after a restart, so it cannot prove a reload. This reference
    // can: it turns empty once the old map's manager is gone.
    const engine::Ref<GameManager> run(GameManager::Instance());
    game.Tap(kPauseButton);
    game.Tap(kPauseScreen + "/RestartButton");
    game.Frames(2);
    EXPECT_FALSE(run) << "the map was not loaded again";
    EXPECT_EQ(game.sceneIndex(), kFirstMap + 2);
    EXPECT_EQ(game.world.time().timeScale, 1.0f);
    EXPECT_FALSE(game.Shown(kPauseScreen));

    game.Tap(kPauseButton);
    game.Tap(kPauseScreen + "/MenuButton");
    game.Frames(1);
    EXPECT_EQ(game.sceneIndex(), kStartScreen);
    EXPECT_EQ(game.world.time().timeScale, 1.0f) << "the start screen's showcase stood still";
}

// Pausing writes what a drag left pending: a player who pauses may quit next.
TEST(PauseMenuTest, PausingWritesPendingPreferences) {
    TempDir dir;
    Game game(dir.path() / "prefs.json", {.scene = kFirstMap});
    game.prefs->SetDeferred(true);
    game.prefs->SetFloat("musicVolume", 0.125f);
    // A second Preferences on the same file sees only what has reached the disk, which shows that
    // the value is still pending. 0.125 is a power of two, so it can be compared exactly after
    // being read back.
    ASSERT_FALSE(engine::Preferences(dir.path() / "prefs.json").HasKey("musicVolume"));
    game.Tap(kPauseButton);
    EXPECT_EQ(engine::Preferences(dir.path() / "prefs.json").GetFloat("musicVolume"), 0.125f);
}
