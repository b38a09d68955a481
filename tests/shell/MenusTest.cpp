#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// A best level read from an edited preference file names a number only where one fits.
TEST(MenusTest, BestLevelNumberStaysInRangeForAnyStoredIndex) {
    const std::pair<int, int> cases[] = {{-1, 0},       {0, 2},  {10, 2048},
                                         {29, 1 << 30}, {30, 0}, {1000, 0}};
    for (const auto& [index, number] : cases) {
        EXPECT_EQ(BestLevel::Number(index), number) << "index " << index;
    }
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
