#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/MenuNavigator.h"
#include "engine/Platform.h"
#include "run/GameManager.h"
#include "shell/BestLevel.h"
#include "shell/CarsMenu.h"
#include "shell/ControlsHint.h"
#include "shell/Map.h"
#include "shell/MapAssetChanger.h"
#include "shell/MapDisplay.h"
#include "shell/ShellHarness.h"

using namespace shell_test;

namespace {

const std::string kCard = "Canvas/Card";
const std::string kLock = kCard + "/Preview/LockOverlay";
const std::string kPlay = "Canvas/PlayButton";
const engine::Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

MapAssetChanger& Changer(const Game& game) {
    return game.Get<MapAssetChanger>("MapSelection");
}

// Pages the card to a map (0 is the first) with the next button, as a player does.
void ShowMap(Game& game, int index) {
    while (Changer(game).currentIndex != index) {
        game.Tap("Canvas/NextMap");
    }
}

struct Card {
    std::string name;
    bool locked;
    bool grey;
    bool playable;
};

Card Shown(const Game& game) {
    const auto& name = game.Get<engine::Text>(kCard + "/Name");
    return {name.text, game.Shown(kLock), name.color == kGrey,
            game.Get<engine::Button>(kPlay).interactable};
}

}  // namespace

TEST(MenusTest, StartScreenShowsTitleVersionAndLeadsToTheSelection) {
    TempDir dir;
    Game game(dir.path() / "prefs.json");
    EXPECT_EQ(game.Get<engine::Text>("Canvas/Title").text, "POWERLANE");
    const std::string version = "ver. " + std::to_string(engine::Platform::VersionCode());
    EXPECT_EQ(game.Get<engine::Text>("Canvas/Version").text, version);
    EXPECT_GT(engine::Platform::VersionCode(), 0) << "the build gave no version code";
    EXPECT_TRUE(game.console.Contains(" #MyLog || Version : " + version));

    game.Tap("Canvas/StartButton");
    game.Frames(1);
    EXPECT_EQ(game.sceneIndex(), kSelection);
}

// One model at a time, wrapping at both ends; the buttons step aside while the player presses on
// the scene and come back on release, but a press on a button leaves them.
TEST(MenusTest, ShowcasePagesTheElevenModelsAndHidesItsButtonsWhileLooking) {
    TempDir dir;
    Game game(dir.path() / "prefs.json");
    const CarsMenu& menu = game.Get<CarsMenu>("Showcase");
    ASSERT_EQ(menu.Cars.size(), 11u);
    const auto shownModels = [&] {
        std::vector<int> shown;
        for (size_t i = 0; i < menu.Cars.size(); ++i) {
            if (menu.Cars[i]->activeInHierarchy()) {
                shown.push_back(static_cast<int>(i));
            }
        }
        return shown;
    };
    EXPECT_EQ(shownModels(), std::vector<int>{0});
    game.Tap("Canvas/ShowcaseButtons/PreviousCar");
    EXPECT_EQ(shownModels(), std::vector<int>{10});
    EXPECT_EQ(menu.Cars[10]->name(), "Car2048");
    game.Tap("Canvas/ShowcaseButtons/NextCar");
    game.Tap("Canvas/ShowcaseButtons/NextCar");
    EXPECT_EQ(shownModels(), std::vector<int>{1});

    game.world.input().TouchDown(2, {540.0f, 1100.0f});
    game.Frames(1);
    EXPECT_FALSE(game.Shown("Canvas/ShowcaseButtons"));
    game.Frames(5);
    EXPECT_FALSE(game.Shown("Canvas/ShowcaseButtons"));
    game.world.input().TouchUp(2);
    game.Frames(2);
    EXPECT_TRUE(game.Shown("Canvas/ShowcaseButtons"));
}

// The lock follows "currentScene" (2 when absent): a map opens once the one before it is won.
TEST(MenusTest, SelectionLocksMapsByTheProgressRecord) {
    const struct {
        int progress;  // -1: none stored
        int open;      // maps open from the first
    } cases[] = {{-1, 1}, {2, 1}, {3, 2}, {5, 4}, {10, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        TempDir dir;
        Game game(dir.path() / "prefs.json", {.scene = kSelection});
        if (c.progress >= 0) {
            game.prefs->SetInt("currentScene", c.progress);
        }
        for (int i = 0; i < 8; ++i) {
            ShowMap(game, i);
            const Card card = Shown(game);
            const bool open = i < c.open;
            EXPECT_EQ(card.locked, !open) << card.name;
            EXPECT_EQ(card.grey, !open) << card.name;
            EXPECT_EQ(card.playable, open) << card.name;
        }
    }
}

TEST(MenusTest, ChangeMapViewWrapsPastEitherEnd) {
    TempDir dir;
    Game game(dir.path() / "prefs.json", {.scene = kSelection});
    MapAssetChanger& changer = Changer(game);
    ASSERT_EQ(changer.mapAssets.size(), 8u);
    const struct {
        int from, step, to;
    } cases[] = {{0, -1, 7}, {7, 1, 0}, {3, 5, 0}, {3, -9, 7}, {2, 3, 5}};
    for (const auto& c : cases) {
        changer.currentIndex = c.from;
        changer.ChangeMapView(c.step);
        EXPECT_EQ(changer.currentIndex, c.to) << c.from << " + " << c.step;
        EXPECT_EQ(game.Get<engine::Text>(kCard + "/Name").text, changer.mapAssets[c.to]->mapName);
    }
    // Without a display the index still moves, and the error says why nothing changed.
    changer.mapDisplay = nullptr;
    changer.ChangeMapView(1);
    EXPECT_EQ(changer.currentIndex, 6);
    EXPECT_TRUE(game.console.Contains("Map Display reference is not set!"));
}

TEST(MenusTest, ShowingAMapAgainLeavesOneListenerOnPlay) {
    TempDir dir;
    Game game(dir.path() / "prefs.json", {.scene = kSelection});
    const Map& first = *Changer(game).mapAssets[0];
    MapDisplay& display = game.Get<MapDisplay>("MapDisplay");
    display.DisplayMap(first);
    display.DisplayMap(first);
    EXPECT_EQ(game.Get<engine::Button>(kPlay).onClick.size(), 1u);
    EXPECT_EQ(game.console.Count("MapDisplay: 2"), 3) << "one line per display";
}

// The first play shows the chosen controls; a tap anywhere starts the map, and the card is not
// shown again.
TEST(MenusTest, ControlsCardShowsOnceBeforeTheFirstMap) {
    for (int method : {0, 1, 2}) {
        SCOPED_TRACE(method);
        TempDir dir;
        Game game(dir.path() / "prefs.json", {.scene = kSelection});
        game.prefs->SetInt("inputMethod", method);
        game.Tap(kPlay);
        ASSERT_TRUE(game.Shown("Canvas/ControlsHint"));
        EXPECT_EQ(game.sceneIndex(), kSelection);
        const char* pictures[] = {"Joystick", "Tilt", "Swipe"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(game.Shown(std::string("Canvas/ControlsHint/") + pictures[i]), i == method);
        }
        EXPECT_EQ(game.Get<engine::Text>("Canvas/ControlsHint/Message").text,
                  game.Get<ControlsHint>("ControlsHint").texts[method]);

        game.TapAt({900.0f, 300.0f});
        game.Frames(1);
        EXPECT_EQ(game.sceneIndex(), kFirstMap);
        EXPECT_EQ(game.prefs->GetInt(ControlsHint::kShownKey), 1);

        game.world.LoadScene(kSelection);
        game.Frames(1);
        game.Tap(kPlay);
        game.Frames(1);
        EXPECT_EQ(game.sceneIndex(), kFirstMap) << "the card came again";
    }
}

// The best level is kept the moment it is reached, only when it rises, and shown on the card.
TEST(MenusTest, BestLevelIsStoredWhenItRisesAndShownOnTheCard) {
    TempDir dir;
    {
        Game game(dir.path() / "prefs.json", {.scene = kFirstMap + 1});
        game.prefs->SetInt(BestLevel::Key(kFirstMap), 4);
        GameManager* gm = GameManager::Instance();
        gm->LevelUp();
        gm->LevelUp();
        EXPECT_EQ(game.prefs->GetInt(BestLevel::Key(kFirstMap + 1)), 2);
        game.world.LoadScene(kFirstMap);
        game.Frames(2);
        GameManager::Instance()->LevelUp();
        EXPECT_EQ(game.prefs->GetInt(BestLevel::Key(kFirstMap)), 4) << "a lower level was kept";
    }
    Game game(dir.path() / "prefs.json", {.scene = kSelection});
    game.prefs->SetInt("currentScene", 4);
    ShowMap(game, 0);
    EXPECT_EQ(game.Get<engine::Text>(kCard + "/Best").text, "Best: 32");
    ShowMap(game, 1);
    EXPECT_EQ(game.Get<engine::Text>(kCard + "/Best").text, "Best: 8");
    ShowMap(game, 2);
    EXPECT_EQ(game.Get<engine::Text>(kCard + "/Best").text, "No best yet");
}

// A hand-edited best past the last car, or below the first, is ignored with a warning rather
// than shown as a number that overflowed.
TEST(MenusTest, StoredBestOutsideTheLevelsIsIgnoredWithAWarning) {
    const struct {
        int stored;
        const char* shown;
        bool warned;
    } cases[] = {
        {10, "Best: 2048", false}, {3, "Best: 16", false},         {0, "No best yet", false},
        {11, "No best yet", true}, {30, "No best yet", true},      {INT_MAX, "No best yet", true},
        {-2, "No best yet", true}, {INT_MIN, "No best yet", true},
    };
    TempDir dir;
    Game game(dir.path() / "prefs.json", {.scene = kSelection});
    game.prefs->SetInt("currentScene", 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        game.prefs->DeleteKey(BestLevel::Key(kFirstMap));  // progress never falls otherwise
        game.prefs->SetInt(BestLevel::Key(kFirstMap), c.stored);
        engine::ConsoleCapture cap;
        ShowMap(game, 1);
        ShowMap(game, 0);
        EXPECT_EQ(game.Get<engine::Text>(kCard + "/Best").text, c.shown);
        EXPECT_EQ(cap.Contains(BestLevel::Key(kFirstMap)), c.warned);
    }
    // The number of any index is computed without overflow.
    EXPECT_EQ(BestLevel::Number(30), std::int64_t{1} << 31);
    EXPECT_EQ(BestLevel::Number(61), std::int64_t{1} << 62);
    EXPECT_EQ(BestLevel::Number(62), 0);
    EXPECT_EQ(BestLevel::Number(-1), 0);
}

// Clearing asks first; keeping changes nothing, clearing forgets everything and opens the
// selection as a first launch sees it.
TEST(MenusTest, ClearProgressAsksThenForgetsEverything) {
    TempDir dir;
    Game game(dir.path() / "prefs.json", {.scene = kSelection});
    game.prefs->SetInt("currentScene", 5);
    game.prefs->SetInt("inputMethod", 2);
    game.prefs->SetInt(BestLevel::Key(kFirstMap), 6);
    game.world.LoadScene(kSelection);
    game.Frames(1);
    ShowMap(game, 1);
    ASSERT_FALSE(Shown(game).locked);

    game.Tap("Canvas/ClearButton");
    ASSERT_TRUE(game.Shown("Canvas/ConfirmClear"));
    game.Tap("Canvas/ConfirmClear/KeepButton");
    EXPECT_FALSE(game.Shown("Canvas/ConfirmClear"));
    EXPECT_EQ(engine::Preferences(dir.path() / "prefs.json").GetInt("currentScene"), 5);

    game.Tap("Canvas/ClearButton");
    game.Tap("Canvas/ConfirmClear/ClearButton");
    game.Frames(1);
    EXPECT_EQ(game.sceneIndex(), kSelection);
    EXPECT_FALSE(engine::Preferences(dir.path() / "prefs.json").HasKey("currentScene"));
    EXPECT_FALSE(engine::Preferences(dir.path() / "prefs.json").HasKey("inputMethod"));
    EXPECT_EQ(game.Get<engine::Dropdown>(kInputDropdown).value(), 0);
    ShowMap(game, 1);
    EXPECT_TRUE(Shown(game).locked);
    ShowMap(game, 0);
    EXPECT_EQ(game.Get<engine::Text>(kCard + "/Best").text, "No best yet");
    EXPECT_EQ(Shown(game).name, "Country Road");
    EXPECT_EQ(game.Get<engine::Text>(kCard + "/Name").color, kWhite);
}

// Esc in the menus closes the settings panel first, then goes back from the selection to the
// start screen; on the start screen it leaves nothing.
TEST(MenusTest, EscapeClosesTheSettingsThenGoesBack) {
    TempDir dir;
    Game game(dir.path() / "prefs.json", {.scene = kSelection});
    const auto escape = [&] {
        game.world.input().TapKey(engine::Key::Escape);
        game.Frames(2);
    };
    game.Tap(kSettingsButton);
    ASSERT_TRUE(game.Shown(kSettingsScreen));
    escape();
    EXPECT_FALSE(game.Shown(kSettingsScreen));
    EXPECT_EQ(game.sceneIndex(), kSelection);
    EXPECT_EQ(game.world.time().timeScale, 1.0f);
    escape();
    EXPECT_EQ(game.sceneIndex(), kStartScreen);
    escape();
    EXPECT_EQ(game.sceneIndex(), kStartScreen);
}

namespace {

const engine::Widget* Focused(const Game& game) {
    const auto* navigator = game.world.FindObjectOfType<engine::MenuNavigator>();
    return navigator ? navigator->focused() : nullptr;
}

void Key(Game& game, engine::Key key) {
    game.world.input().TapKey(key);
    game.Frames(2);
}

}  // namespace

// A desktop player with no mouse, or a pad: the first key shows a focus on the screen's main
// button, arrows move it to the neighbour that way, Return presses it, and a tap hides it again.
TEST(MenusTest, ArrowsMoveAVisibleFocusThroughEveryMenuAndReturnPressesIt) {
    TempDir dir;
    Game game(dir.path() / "prefs.json");
    EXPECT_EQ(Focused(game), nullptr) << "no focus is drawn before a key is used";
    Key(game, engine::Key::Down);
    EXPECT_EQ(Focused(game), &game.Get<engine::Widget>("Canvas/StartButton"));
    Key(game, engine::Key::Right);
    EXPECT_EQ(Focused(game), &game.Get<engine::Widget>("Canvas/StartButton"))
        << "nothing lies right of Start at its height";
    Key(game, engine::Key::Up);
    const engine::Widget* above = Focused(game);
    EXPECT_TRUE(above == &game.Get<engine::Widget>("Canvas/ShowcaseButtons/NextCar") ||
                above == &game.Get<engine::Widget>("Canvas/ShowcaseButtons/PreviousCar"))
        << "up from Start is a showcase arrow";
    Key(game, engine::Key::Down);
    Key(game, engine::Key::Enter);
    ASSERT_EQ(game.sceneIndex(), kSelection) << "Return presses the focused Start";

    EXPECT_EQ(Focused(game), &game.Get<engine::Widget>(kPlay))
        << "the focus stays shown on the next screen, on its main call";
    Key(game, engine::Key::Right);
    EXPECT_EQ(Focused(game), &game.Get<engine::Widget>("Canvas/NextMap"));
    const std::string before = game.Get<engine::Text>(kCard + "/Name").text;
    Key(game, engine::Key::Space);
    EXPECT_NE(game.Get<engine::Text>(kCard + "/Name").text, before) << "the next map is shown";

    // Into the settings panel: its controls take the focus, and Left and Right move a slider.
    game.Tap(kSettingsButton);
    ASSERT_TRUE(game.Shown(kSettingsScreen));
    Key(game, engine::Key::Down);
    ASSERT_NE(Focused(game), nullptr);
    const auto& music = game.Get<engine::Slider>(kMusicSlider);
    for (int i = 0; i < 8 && Focused(game) != &music; ++i) {
        Key(game, engine::Key::Down);
    }
    ASSERT_EQ(Focused(game), &music) << "the arrows reach the music slider";
    const float volume = music.value();
    Key(game, engine::Key::Left);
    EXPECT_LT(music.value(), volume);
    for (int i = 0; i < 12 && Focused(game) != &game.Get<engine::Widget>(kCloseButton); ++i) {
        Key(game, engine::Key::Down);
    }
    ASSERT_EQ(Focused(game), &game.Get<engine::Widget>(kCloseButton));
    Key(game, engine::Key::Enter);
    EXPECT_FALSE(game.Shown(kSettingsScreen)) << "Return on Close closes the panel";

    game.TapAt({1.0f, 1.0f});
    EXPECT_EQ(Focused(game), nullptr) << "a tap hides the focus";
}

// Each new setting steps through its choices on a press, is stored at once under its key, is
// drawn at once, and is forgotten with the rest by Clear progress.
TEST(MenusTest, NewSettingsAreStoredShownAtOnceAndClearedWithProgress) {
    TempDir dir;
    Game game(dir.path() / "prefs.json", {.scene = kSelection});
    struct Case {
        const char* button;
        const char* key;
        int presses;
        int stored;
        const char* label;
    };
    const Case cases[] = {
        {"LeftHandedButton", "leftHanded", 1, 1, "Left-handed: On"},
        {"InterfaceSizeButton", "interfaceSize", 2, 0, "Interface size: Small"},
        {"ReducedMotionButton", "reducedMotion", 1, 1, "Reduced motion: On"},
        {"VibrationButton", "vibration", 1, 0, "Vibration: Off"},
    };
    game.Tap(kSettingsButton);
    const engine::Vec2 closeBefore = game.Get<engine::Widget>(kCloseButton).Rect().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        for (int i = 0; i < c.presses; ++i) {
            game.Tap(kSettingsScreen + "/" + c.button);
        }
        EXPECT_EQ(game.prefs->GetInt(c.key, -1), c.stored);
        EXPECT_EQ(game.Get<engine::Button>(kSettingsScreen + "/" + c.button).label, c.label);
    }
    EXPECT_LT(game.Get<engine::Widget>(kCloseButton).Rect().size().x, closeBefore.x)
        << "a small interface shrinks the panel at once";
    game.Tap(kCloseButton);
    game.Tap("Canvas/ClearButton");
    game.Tap("Canvas/ConfirmClear/ClearButton");
    for (const Case& c : cases) {
        EXPECT_FALSE(game.prefs->HasKey(c.key)) << c.key;
    }
    game.Frames(1);
    EXPECT_EQ(game.Get<engine::Button>(kSettingsScreen + "/VibrationButton").label,
              "Vibration: On");
    EXPECT_EQ(game.Get<engine::Widget>(kCloseButton).Rect().size().x, closeBefore.x)
        << "the cleared store brings the normal size back";
}
