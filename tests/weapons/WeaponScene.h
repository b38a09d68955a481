#pragma once

// The shipped map with a rocket launcher on the player's car, driven in 1/64 s frames: game time
// then stays exact in binary, so a cooldown edge compares without rounding.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Console.h"
#include "engine/Content.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/GameTypes.h"
#include "player/PlayerController.h"
#include "player/UIInputController.h"
#include "run/GameManager.h"
#include "traffic/CarsGenerator.h"
#include "weapons/AfterEffect.h"
#include "weapons/Projectile.h"
#include "weapons/ProjectileController.h"
#include "weapons/Weapon.h"

namespace weapons_test {

constexpr float kFrame = 1.0f / 64.0f;
constexpr int kMapBuildIndex = 2;

inline int FramesFor(float gameSeconds, float timeScale = 1.0f) {
    return static_cast<int>(std::lround(gameSeconds / (kFrame * timeScale)));
}

// The fewest frames that make strictly more than the cooldown.
inline int FramesPast(float cooldown) {
    return static_cast<int>(std::floor(cooldown / kFrame)) + 1;
}

struct RoadOptions {
    // The map's traffic cars; without them nothing but what a test puts down is on the road.
    bool traffic = false;
    // One obstacle of each of the map's kinds per block.
    bool obstacles = false;
    bool projectileController = true;
    bool soundManager = true;
};

class Road {
public:
    explicit Road(const RoadOptions& options = {})
        : world((powerlane::RegisterGameTypes(), engine::Random::Seed(11),
                 POWERLANE_TEST_CONTENT_DIR),
                POWERLANE_TEST_GENERATED_DIR) {
        world.LoadSceneNow(kMapBuildIndex);
        gm = GameManager::Instance();
        player = PlayerController::Instance();
        gen = world.Find("CarGenerator")->Get<CarsGenerator>();
        fire = world.Find("UICamera")->Get<UIInputController>();
        if (!options.traffic) {
            gm->carFlowDensity = 0.0f;
            gen->baseCarPercent = 0.0f;
        }
        gen->obstacleCount = options.obstacles ? 12 : 0;
        gen->obstacleProbability = 100;
        gen->weaponCount = 0;
        gen->perksCount = 0;
        if (!options.projectileController) {
            world.Destroy(world.Find("ProjectileController"));
        }
        if (!options.soundManager) {
            world.Destroy(world.Find("SoundManager"));
        }
        world.Step(kFrame);
    }

    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.Step(kFrame);
        }
    }

    // Picks up a weapon box; `designer` may change the weapon's values before its start step,
    // which runs in the frame after the pick-up.
    Weapon* Mount(const std::function<void(Weapon&)>& designer = {}) {
        engine::Object* box =
            world.Instantiate(world.content().GetTemplate("Prefabs/Perks/WeaponBox"),
                              player->object().position(), engine::IdentityRotation());
        world.Step(kFrame);
        world.Destroy(box);
        engine::Object* mounted = player->CurrentWeapon();
        Weapon* weapon = mounted ? mounted->Get<Weapon>() : nullptr;
        if (weapon && designer) {
            designer(*weapon);
        }
        world.Step(kFrame);
        startTime = world.time().time;
        return weapon;
    }

    // A press of the fire button; returns how many rockets it launched.
    int Fire() {
        const int before = Count<Projectile>();
        FireButton()->Click();
        return Count<Projectile>() - before;
    }

    engine::Button* FireButton() const {
        return world.Find("Canvas/FireButton")->Get<engine::Button>();
    }

    template <typename T>
    int Count() const {
        std::vector<T*> found;
        world.FindObjectsOfType(found);
        return static_cast<int>(found.size());
    }
    template <typename T>
    T* Any() const {
        return world.FindObjectOfType<T>();
    }

    engine::Vec3 Muzzle() const { return player->projectileMount->position(); }

    // A bare trigger volume, as anything on the road that a rocket may meet.
    engine::Object* Volume(const engine::Vec3& at, const engine::Vec3& size = engine::Vec3(2.0f)) {
        engine::Object* o = world.CreateObject("Volume");
        o->SetPosition(at);
        o->Add<engine::BoxCollider>()->SetSize(size);
        return o;
    }

    bool Playing(const std::string& clip) const {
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
    engine::World world;
    GameManager* gm = nullptr;
    PlayerController* player = nullptr;
    CarsGenerator* gen = nullptr;
    UIInputController* fire = nullptr;
    double startTime = 0.0;  // game time of the mounted weapon's start step
};

}  // namespace weapons_test
