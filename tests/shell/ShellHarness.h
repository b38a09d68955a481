#pragma once

// The shipped game from a scene of the build list, driven as a player drives it: frames at a
// fixed step and taps on the widgets the scene shows. Its preferences live in a file of a
// folder of its own, so a second Game on the same folder is the program started again.

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "app/RunProgram.h"
#include "engine/Console.h"
#include "engine/LocalAdNetwork.h"
#include "engine/Object.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/GameTypes.h"

namespace shell_test {

constexpr float kFrame = 1.0f / 60.0f;

// A fresh folder, removed with everything in it.
using app_test::TempDir;

struct GameOptions {
    int scene = 0;
    bool adsFail = false;
};

class Game {
public:
    Game(const std::filesystem::path& prefsFile, const GameOptions& options = {})
        : adsBefore_(engine::LocalAdNetwork::Shared().settings()),
          prefs(std::make_unique<engine::Preferences>(prefsFile)),
          world(
              (powerlane::RegisterGameTypes(), engine::Random::Seed(1), POWERLANE_TEST_CONTENT_DIR),
              POWERLANE_TEST_GENERATED_DIR) {
        engine::LocalAdNetwork::Settings ads = adsBefore_;
        ads.failToLoad = options.adsFail;
        engine::LocalAdNetwork::Shared().SetSettings(ads);
        world.SetPreferences(prefs.get());
        world.LoadSceneNow(options.scene);
        Frames(1);
    }
    ~Game() { engine::LocalAdNetwork::Shared().SetSettings(adsBefore_); }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.Step(kFrame);
        }
    }
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

    // Inactive objects too, by a path from a top-level object.
    engine::Object* FindAny(const std::string& path) const {
        const size_t slash = path.find('/');
        const std::string rootName = path.substr(0, slash);
        for (const auto& root : world.roots()) {
            if (root->name() == rootName && !root->destroyed()) {
                return slash == std::string::npos ? root.get() : root->Find(path.substr(slash + 1));
            }
        }
        return nullptr;
    }
    bool Shown(const std::string& path) const {
        const engine::Object* o = FindAny(path);
        return o && o->activeInHierarchy();
    }
    template <typename T>
    T& Get(const std::string& path) const {
        engine::Object* o = FindAny(path);
        T* t = o ? o->Get<T>() : nullptr;
        if (!t) {
            ADD_FAILURE() << "no such widget: " << path;
            static T none;
            return none;
        }
        return *t;
    }

    // A finger pressed and lifted on a point, one frame each.
    void TapAt(engine::Vec2 point, int finger = 5) {
        world.input().TouchDown(finger, point);
        Frames(1);
        world.input().TouchUp(finger);
        Frames(1);
    }
    void Tap(const std::string& path) { TapAt(Get<engine::Widget>(path).Rect().center()); }
    // Opens the drop-down and picks an option, as a finger does.
    void Pick(const std::string& dropdownPath, int option) {
        Tap(dropdownPath);
        TapAt(Get<engine::Dropdown>(dropdownPath).OptionRect(option).center());
    }

    int sceneIndex() const { return world.activeSceneBuildIndex(); }

    engine::ConsoleCapture console;

private:
    engine::LocalAdNetwork::Settings adsBefore_;

public:
    std::unique_ptr<engine::Preferences> prefs;
    engine::World world;
};

// The managers of the whole application.
inline const std::string kSettings = "Managers/GameSettings";
inline const std::string kSettingsButton = kSettings + "/SettingsButton";
inline const std::string kSettingsScreen = kSettings + "/SettingsScreen";
inline const std::string kInputDropdown = kSettingsScreen + "/InputDropdown";
inline const std::string kMusicSlider = kSettingsScreen + "/MusicSlider";
inline const std::string kSoundSlider = kSettingsScreen + "/SoundSlider";
inline const std::string kCloseButton = kSettingsScreen + "/CloseButton";

constexpr int kStartScreen = 0;
constexpr int kSelection = 1;
constexpr int kFirstMap = 2;
constexpr int kLastMap = 9;

}  // namespace shell_test
