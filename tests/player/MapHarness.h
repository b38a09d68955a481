#pragma once

// The shipped map, loaded and driven the way a player drives it: frames at a fixed step, touches,
// keys, the tilt sensor and clicks. Tests of the run and of the player's car share it.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Console.h"
#include "engine/Content.h"
#include "engine/LocalAdNetwork.h"
#include "engine/Object.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/GameTypes.h"
#include "player/PlayerController.h"
#include "run/GameManager.h"
#include "traffic/CarsGenerator.h"
#include "traffic/NPCCar.h"
#include "traffic/RoadObject.h"

namespace map_test {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMapBuildIndex = 2;
// The outermost traffic lanes, as far as the car steers.
constexpr float kRoadEdge = 10.0f;
// A finger on the road, clear of every widget of the canvas.
inline const engine::Vec2 kRoadPoint{540.0f, 1200.0f};
// Where a car touches the player's car: ahead by more than it is aside (a front hit), and level
// with it on its right at more than 0.4 car widths (a side hit that pushes).
inline const engine::Vec3 kAhead{0.5f, 0.0f, 1.0f};
inline const engine::Vec3 kRightSide{1.0f, 0.0f, 0.0f};

inline std::string CarTemplatePath(int levelIndex) {
    return "Prefabs/Cars/Car" + std::to_string(1 << (levelIndex + 1));
}

struct MapOptions {
    uint64_t seed = 1;
    // Stored under "inputMethod" before the scene loads; none keeps the default (joystick).
    std::optional<int> inputMethod = std::nullopt;
    // The generator places no cars or road objects, so only what a test puts down touches the car.
    bool quietRoad = true;
    // Road speeds 5 and 15 instead of the map's, so the speed of level index L is 5 + L.
    bool defaultSpeeds = false;
    bool isTestMode = false;
    std::optional<float> freezeTime = std::nullopt;
    // Every advertisement fails to load.
    bool adsFail = false;
    int buildIndex = kMapBuildIndex;
    // The content folder; the game's own by default.
    std::string content = POWERLANE_TEST_CONTENT_DIR;
};

class Map {
public:
    explicit Map(const MapOptions& options = {})
        : adsBefore_(engine::LocalAdNetwork::Shared().settings()),
          world(
              (powerlane::RegisterGameTypes(), engine::Random::Seed(options.seed), options.content),
              POWERLANE_TEST_GENERATED_DIR) {
        engine::LocalAdNetwork::Settings ads = adsBefore_;
        ads.failToLoad = options.adsFail;
        engine::LocalAdNetwork::Shared().SetSettings(ads);
        if (options.inputMethod) {
            world.preferences().SetInt("inputMethod", *options.inputMethod);
        }
        world.LoadSceneNow(options.buildIndex);
        gm = GameManager::Instance();
        player = PlayerController::Instance();
        gen = world.Find("CarGenerator")->Get<CarsGenerator>();
        // Designer values, set between the scene's creation steps and GameManager's first frame,
        // where it generates the first level.
        if (options.quietRoad) {
            gm->carFlowDensity = 0.0f;
            gen->baseCarPercent = 0.0f;
            gen->obstacleCount = 0;
            gen->weaponCount = 0;
            gen->perksCount = 0;
        }
        if (options.defaultSpeeds) {
            gm->minimumSpeed = 5.0f;
            gm->maximumSpeed = 15.0f;
        }
        gm->isTestMode = options.isTestMode;
        if (options.freezeTime) {
            gm->freezeTime = *options.freezeTime;
        }
        player->OnCarCollision.Subscribe([this](int code) { codes.push_back(code); });
    }

    ~Map() { engine::LocalAdNetwork::Shared().SetSettings(adsBefore_); }

    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) {
            world.Step(dt);
        }
    }
    void Seconds(float s, float dt = kFrame) { Frames(static_cast<int>(std::lround(s / dt)), dt); }

    // Past the damage cooldown (the one the run starts with, or the last hit's), so that the next
    // hit costs a life.
    void PastCooldown() { Seconds(gm->DamageCooldown() + 0.2f); }

    // Frames until the condition holds, at most `limit`; false if it never did.
    template <typename Condition>
    bool FramesUntil(Condition condition, int limit, float dt = kFrame) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) {
                return true;
            }
            world.Step(dt);
        }
        return condition();
    }

    engine::Vec3 PlayerPosition() const { return player->object().position(); }

    // A traffic car of a level index, `offset` from the player's car; the contact comes with the
    // physics step of the next frame.
    NPCCar* PlaceCar(int levelIndex, const engine::Vec3& offset) {
        const engine::Template& prototype =
            world.content().GetTemplate(CarTemplatePath(levelIndex));
        return world.Instantiate(prototype, PlayerPosition() + offset, engine::IdentityRotation())
            ->Get<NPCCar>();
    }
    int PlayerLevel() const { return static_cast<int>(gm->playerLevel); }
    int OtherLevel() const { return PlayerLevel() == 0 ? 1 : 0; }

    RoadObject* PlaceObject(const char* path, const engine::Vec3& offset) {
        return world
            .Instantiate(world.content().GetTemplate(path), PlayerPosition() + offset,
                         engine::IdentityRotation())
            ->Get<RoadObject>();
    }

    // One contact with a car of another level, which is taken away again once it has touched.
    void Crash(const engine::Vec3& offset, float dt = kFrame) {
        NPCCar* car = PlaceCar(OtherLevel(), offset);
        Frames(1, dt);
        world.Destroy(&car->object());
    }
    // Three counted front hits: the last life goes with the third.
    void LoseAllLives() {
        for (int hit = 0; hit < 3; ++hit) {
            PastCooldown();
            Crash(kAhead);
        }
    }
    // One contact with a car of the player's level.
    void Merge(float dt = kFrame) {
        NPCCar* car = PlaceCar(PlayerLevel(), {0.0f, 0.0f, 0.0f});
        Frames(1, dt);
        world.Destroy(&car->object());
    }

    engine::Object* Find(const char* path) const { return world.Find(path); }
    // Inactive objects too, by a path from a root of the scene.
    engine::Object* FindAny(const std::string& path) const {
        const size_t slash = path.find('/');
        const std::string rootName = path.substr(0, slash);
        for (const auto& root : world.roots()) {
            if (root->name() == rootName) {
                return slash == std::string::npos ? root.get() : root->Find(path.substr(slash + 1));
            }
        }
        return nullptr;
    }
    bool Shown(const char* path) const {
        const engine::Object* o = FindAny(path);
        return o && o->activeInHierarchy();
    }

    // A press and release inside a widget, one frame each, as a finger clicks.
    void Tap(const engine::Widget& widget, int finger = 3) {
        world.input().TouchDown(finger, widget.Rect().center());
        Frames(1);
        world.input().TouchUp(finger);
        Frames(1);
    }

    // True when some audio source is playing the clip.
    bool Playing(const char* clip) const {
        std::vector<engine::AudioSource*> sources;
        for (const auto& root : world.roots()) {
            root->GetAllInChildren(sources, true);
        }
        for (const engine::AudioSource* s : sources) {
            if (s->isPlaying() && s->clip && s->clip->name == clip) {
                return true;
            }
        }
        return false;
    }

    engine::ConsoleCapture console;

private:
    engine::LocalAdNetwork::Settings adsBefore_;

public:
    std::vector<int> codes;  // every OnCarCollision the car raised, in order
    engine::World world;
    GameManager* gm = nullptr;
    PlayerController* player = nullptr;
    CarsGenerator* gen = nullptr;
};

}  // namespace map_test
