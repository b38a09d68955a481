#include "shell/GameSettings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/SoundManager.h"
#include "player/InputMethod.h"
#include "player/PlayerController.h"
#include "shell/BuildSettings.h"
#include "shell/ShellHarness.h"

using namespace shell_test;

namespace {

// What the file holds now, as the next launch would read it.
float StoredFloat(const TempDir& dir, const char* key) {
    return engine::Preferences(dir.path() / "prefs.json").GetFloat(key, -1.0f);
}

template <typename T>
size_t Count(const engine::World& world) {
    std::vector<T*> found;
    world.FindObjectsOfType(found);
    return found.size();
}

}  // namespace

// A map started on its own makes the application's managers; the start screen and the map
// after it find them and make none of their own.
TEST(GameSettingsTest, ManagersAreMadeOnceWhereverTheGameStarts) {
    for (int first : {kStartScreen, kFirstMap, kLastMap}) {
        TempDir dir;
        Game game(dir.path() / "prefs.json", {.scene = first});
        ASSERT_EQ(game.world.sceneCount() - 1, kLastMap) << "the build list has changed";
        const GameSettings* settings = GameSettings::Instance();
        ASSERT_TRUE(settings) << "scene " << first;
        for (int next : {kStartScreen, kSelection, kFirstMap, kFirstMap + 1}) {
            game.world.LoadScene(next);
            game.Frames(2);
            EXPECT_EQ(GameSettings::Instance(), settings) << first << " then " << next;
            EXPECT_EQ(Count<GameSettings>(game.world), 1u) << first << " then " << next;
            EXPECT_EQ(Count<SoundManager>(game.world), 1u) << first << " then " << next;
            EXPECT_EQ(Count<BuildSettings>(game.world), 1u) << first << " then " << next;
        }
    }
}

TEST(GameSettingsTest, FreshInstallShowsJoystickAndStoresNothing) {
    TempDir dir;
    Game game(dir.path() / "prefs.json");
    EXPECT_EQ(game.Get<engine::Dropdown>(kInputDropdown).value(), 0);
    EXPECT_FALSE(game.prefs->HasKey("inputMethod"));
    EXPECT_EQ(game.Get<engine::Dropdown>(kInputDropdown).options,
              (std::vector<std::string>{"Joystick", "Tilt", "Swipe"}));
}

// The panel opened over a running map: picking swipe stores it and the car steers by swipe at
// once, its joystick gone; picking it again announces nothing.
TEST(GameSettingsTest, InputMethodChangesTheRunningCarAtOnce) {
    TempDir dir;
    Game game(dir.path() / "prefs.json", {.scene = kFirstMap});
    PlayerController* car = PlayerController::Instance();
    ASSERT_TRUE(car);
    ASSERT_EQ(car->inputMethodNow(), InputMethod::Joystick);
    ASSERT_TRUE(game.Shown("Canvas/Joystick"));

    game.Tap(kSettingsButton);
    ASSERT_TRUE(game.Shown(kSettingsScreen));
    EXPECT_EQ(game.world.time().timeScale, 0.0f);
    int announced = 0;
    GameSettings::Instance()->SwitchInput.Subscribe([&](int) { ++announced; });

    game.Pick(kInputDropdown, static_cast<int>(InputMethod::Swipe));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(car->inputMethodNow(), InputMethod::Swipe);
    EXPECT_FALSE(game.Shown("Canvas/Joystick"));
    EXPECT_EQ(engine::Preferences(dir.path() / "prefs.json").GetInt("inputMethod"), 2);

    game.Pick(kInputDropdown, static_cast<int>(InputMethod::Swipe));
    EXPECT_EQ(announced, 1) << "the option already chosen was announced again";

    game.Tap(kCloseButton);
    EXPECT_FALSE(game.Shown(kSettingsScreen));
    EXPECT_EQ(game.world.time().timeScale, 1.0f);

    // The next launch's car reads it.
    game.world.LoadScene(kFirstMap + 1);
    game.Frames(2);
    EXPECT_EQ(PlayerController::Instance()->inputMethodNow(), InputMethod::Swipe);
}

// A stored method that names none steers with the joystick, the panel shows the joystick, and
// the player is warned once, wherever the game starts.
TEST(GameSettingsTest, StoredInputMethodOutsideTheMethodsIsReadAsTheJoystickWithOneWarning) {
    const struct {
        int stored;
        int first;
    } cases[] = {{-1, kFirstMap}, {-1, kStartScreen}, {3, kFirstMap}, {7, kStartScreen}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " from scene " << c.first);
        TempDir dir;
        engine::Preferences(dir.path() / "prefs.json").SetInt("inputMethod", c.stored);
        Game game(dir.path() / "prefs.json", {.scene = c.first});
        if (c.first != kFirstMap) {
            game.world.LoadScene(kFirstMap);
            game.Frames(2);
        }
        ASSERT_TRUE(PlayerController::Instance());
        EXPECT_EQ(PlayerController::Instance()->inputMethodNow(), InputMethod::Joystick);
        EXPECT_TRUE(game.Shown("Canvas/Joystick"));
        EXPECT_EQ(game.Get<engine::Dropdown>(kInputDropdown).value(), 0);
        EXPECT_EQ(game.console.Count("is none of the game's"), 1);
        EXPECT_EQ(engine::Preferences(dir.path() / "prefs.json").GetInt("inputMethod", -9), 0);
    }
}

// Closing the panel lets time run at normal speed, whatever it was: a slow-time perk ends.
TEST(GameSettingsTest, ClosingThePanelSetsNormalSpeed) {
    TempDir dir;
    Game game(dir.path() / "prefs.json", {.scene = kFirstMap});
    game.world.time().timeScale = 0.4f;
    game.Tap(kSettingsButton);
    EXPECT_EQ(game.world.time().timeScale, 0.0f);
    game.Tap(kSettingsButton);
    EXPECT_EQ(game.world.time().timeScale, 1.0f);
}

// Dragging a slider applies the volume every frame, writes the file now and then and once when
// the finger lifts; the next launch plays at that volume and shows it.
TEST(GameSettingsTest, DraggedVolumesAreCoalescedAndSurviveARestart) {
    TempDir dir;
    {
        Game game(dir.path() / "prefs.json");
        game.Tap(kSettingsButton);
        const engine::ScreenRect music = game.Get<engine::Slider>(kMusicSlider).Rect();
        const float y = music.center().y;
        const auto at = [&](float t) { return engine::Vec2(music.min.x + t * music.size().x, y); };
        game.world.input().TouchDown(1, at(0.9f));
        game.Frames(1);
        int lagging = 0;
        for (int i = 0; i < 30; ++i) {
            game.world.input().TouchMove(1, at(0.9f - 0.02f * static_cast<float>(i + 1)));
            game.Frames(1);
            EXPECT_FLOAT_EQ(SoundManager::Instance()->MusicVolume(),
                            game.Get<engine::Slider>(kMusicSlider).value());
            lagging += StoredFloat(dir, "musicVolume") != SoundManager::Instance()->MusicVolume();
        }
        EXPECT_GT(lagging, 20) << "the file was written on most frames of the drag";
        game.world.input().TouchUp(1);
        game.Frames(1);
        EXPECT_NEAR(StoredFloat(dir, "musicVolume"), 0.3f, 0.01f);
        game.Pick(kInputDropdown, 1);

        const engine::ScreenRect sound = game.Get<engine::Slider>(kSoundSlider).Rect();
        game.TapAt({sound.min.x + 0.25f * sound.size().x, sound.center().y});
        EXPECT_NEAR(StoredFloat(dir, "soundVolume"), 0.25f, 0.01f);
    }
    Game again(dir.path() / "prefs.json");
    EXPECT_NEAR(SoundManager::Instance()->MusicVolume(), 0.3f, 0.01f);
    EXPECT_NEAR(SoundManager::Instance()->SoundVolume(), 0.25f, 0.01f);
    EXPECT_NEAR(again.Get<engine::Slider>(kMusicSlider).value(), 0.3f, 0.01f);
    EXPECT_NEAR(again.Get<engine::Slider>(kSoundSlider).value(), 0.25f, 0.01f);
    EXPECT_EQ(again.Get<engine::Dropdown>(kInputDropdown).value(), 1);
}

// Choosing tilt where no motion readings come says so on the panel; once the sensor reads, or
// with another method, the line goes.
TEST(GameSettingsTest, ThePanelSaysWhenTiltIsNotAvailable) {
    TempDir dir;
    Game game(dir.path() / "prefs.json", {.scene = kFirstMap});
    const std::string line = kSettingsScreen + "/TiltUnavailable";
    game.Tap(kSettingsButton);
    EXPECT_FALSE(game.Shown(line));
    game.Pick(kInputDropdown, 1);
    game.Frames(1);
    EXPECT_TRUE(game.Shown(line));
    EXPECT_EQ(game.Get<engine::Text>(line).text, "Tilt is not available on this device");
    game.world.input().SetAcceleration(engine::Vec3(0.0f, 0.0f, -1.0f));
    game.Frames(2);
    EXPECT_FALSE(game.Shown(line));
    game.world.input().SetAcceleration(std::nullopt);
    game.Frames(2);
    EXPECT_TRUE(game.Shown(line));
    game.Pick(kInputDropdown, 0);
    game.Frames(1);
    EXPECT_FALSE(game.Shown(line));
}

// The panel counts as open only when it is shown on the screen: under a hidden parent it is
// closed, and the toggle shows it (itself) and stops time.
TEST(GameSettingsTest, PanelUnderAHiddenParentCountsAsClosed) {
    TempDir dir;
    Game game(dir.path() / "prefs.json");
    GameSettings* settings = GameSettings::Instance();
    engine::Object* panel = game.FindAny(kSettingsScreen);
    panel->SetActive(true);
    game.FindAny(kSettings)->SetActive(false);
    ASSERT_FALSE(settings->IsOpen());
    settings->ToggleSettingsMenu();
    EXPECT_EQ(game.world.time().timeScale, 0.0f);
    EXPECT_TRUE(panel->activeSelf());
}
