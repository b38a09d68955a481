#include "app/RunSummary.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "player/PlayerController.h"
#include "run/GameManager.h"
#include "traffic/CarsGenerator.h"
#include "traffic/NPCCar.h"
#include "traffic/Obstacle.h"
#include "traffic/Perk.h"
#include "weapons/Projectile.h"
#include "weapons/Weapon.h"

namespace powerlane {
namespace {
// A level held for less than this says little about where the car likes to be.
constexpr double kShortStay = 5.0;
}  // namespace

std::string SummaryLine(const RunSummary& s) {
    std::string objects = fmt::format("{} objects at the end", s.objectsAtEnd);
    if (s.objectsAt60s) {
        objects = fmt::format("{} objects at 60 s, {}", *s.objectsAt60s, objects);
    }
    return fmt::format(
        "scene {} ({}): {:.2f} game seconds, {} frames, seed {}, level {} (index {}), lives {}, "
        "merges {}, crashes {}, lives lost {}, pick-ups {}, shots {}, cars destroyed {}, "
        "result {}, errors {} (failed steps {}), {}, {:.0f} game seconds per second",
        s.sceneIndex, s.sceneName, s.gameSeconds, s.frames, s.seed, s.levelNumber(), s.levelIndex,
        s.lives, s.merges, s.crashes, s.livesLost, s.pickUps, s.shotsFired, s.carsDestroyed,
        s.result, s.errors, s.stepFailures, objects, s.gameSecondsPerSecond);
}

nlohmann::ordered_json SummaryJson(const RunSummary& s) {
    nlohmann::ordered_json j = {
        {"scene", s.sceneName},
        {"scene_index", s.sceneIndex},
        {"seed", s.seed},
        {"game_seconds", s.gameSeconds},
        {"frames", s.frames},
        {"level", s.levelNumber()},
        {"level_index", s.levelIndex},
        {"lives", s.lives},
        {"merges", s.merges},
        {"crashes", s.crashes},
        {"lives_lost", s.livesLost},
        {"pickups", s.pickUps},
        {"shots_fired", s.shotsFired},
        {"cars_destroyed", s.carsDestroyed},
        {"obstacles_destroyed", s.obstaclesDestroyed},
        {"result", s.result},
        {"errors", s.errors},
        {"step_failures", s.stepFailures},
        {"game_seconds_per_second", s.gameSecondsPerSecond},
        {"run_seconds_per_second", s.runSecondsPerSecond},
        // Null when the run was shorter than a minute.
        {"objects_at_60s",
         s.objectsAt60s ? nlohmann::ordered_json(*s.objectsAt60s) : nlohmann::ordered_json()},
        {"objects_at_end", s.objectsAtEnd},
        {"cars_on_road", s.carsOnRoad},
        {"longest_level_seconds", s.longestLevelSeconds},
        {"edge_share", s.edgeShare},
        {"edge_share_worst_level", s.edgeShareWorstLevel},
        {"level_seconds", s.levelSeconds},
        {"level_edge_seconds", s.levelEdgeSeconds},
    };
    return j;
}

RunObserver::RunObserver(engine::World& world) : world_(world) {
    Attach();
}

// A newly loaded map has a new car to listen to.
void RunObserver::Attach() {
    PlayerController* player = PlayerController::Instance();
    if (!player || player_.get() == player) {
        return;
    }
    player_ = player;
    player->OnCarCollision.Subscribe<&RunObserver::OnCollision>(this);
}

void RunObserver::SeeLives() {
    const GameManager* gm = GameManager::Instance();
    if (!gm) {
        return;
    }
    if (haveLives_ && gm->lives < lastLives_) {
        counts_.livesLost += lastLives_ - gm->lives;
    }
    lastLives_ = gm->lives;
    haveLives_ = true;
}

void RunObserver::OnCollision(int code) {
    // Lives are seen at every event and after every frame, so each change falls between two looks
    // whichever side of the run's own handler this one runs.
    SeeLives();
    if (code == static_cast<int>(CollisionCode::SameLevel)) {
        ++counts_.merges;
    } else {
        ++counts_.crashes;
    }
}

void RunObserver::OnBlownUp(NPCCar*) {
    ++counts_.carsDestroyed;
}

void RunObserver::OnRoadContact(RoadObject* roadObject, engine::BoxCollider* other) {
    if (!roadObject || !other) {
        return;
    }
    if (dynamic_cast<Perk*>(roadObject)) {
        if (other->object().Get<PlayerController>()) {
            ++counts_.pickUps;
        }
        return;
    }
    if (dynamic_cast<Obstacle*>(roadObject) && other->object().Get<Projectile>()) {
        const bool counted = std::any_of(hitObstacles_.begin(), hitObstacles_.end(),
                                         [&](const auto& r) { return r.get() == roadObject; });
        if (!counted) {
            hitObstacles_.emplace_back(roadObject);
            ++counts_.obstaclesDestroyed;
        }
    }
}

void RunObserver::Watch() {
    GameManager* gm = GameManager::Instance();
    CarsGenerator* gen = gm ? gm->Generator() : nullptr;
    if (gen) {
        ListenTo(gen);
    }
    CountShots();
    if (gm) {
        counts_.levelIndex = std::max(counts_.levelIndex, gm->CurrentLevel());
        counts_.lives = gm->lives;
        // Only the victory pauses a run that still has lives and no defeat screen.
        if (gm->CurrentGameState() == GameState::Pause && !gm->IsGameOver() && gm->lives > 0) {
            won_ = true;
        }
    }
}

void RunObserver::ListenTo(CarsGenerator* gen) {
    // Counted from the hits themselves: a car's flag stays set when the pool gives it back.
    for (const auto& ref : gen->CarList()) {
        if (NPCCar* car = ref.get();
            car && !car->blownUp.IsSubscribed<&RunObserver::OnBlownUp>(this)) {
            car->blownUp.Subscribe<&RunObserver::OnBlownUp>(this);
        }
    }
    auto listen = [this](RoadObject* o) {
        if (o && !o->onContact.IsSubscribed<&RunObserver::OnRoadContact>(this)) {
            o->onContact.Subscribe<&RunObserver::OnRoadContact>(this);
        }
    };
    for (const auto& ref : gen->PerksList()) {
        listen(ref.get());
    }
    for (const auto& ref : gen->ObstacleList()) {
        listen(ref.get());
    }
    std::erase_if(hitObstacles_, [](const auto& r) { return !r; });
}

void RunObserver::CountShots() {
    // Shots are read off the mounted launcher's count; a rocket may explode within the frame it
    // was fired in, before anything else could see it. The last shot removes the launcher, as
    // does its lifetime running out.
    const double now = world_.time().time;
    Weapon* weapon = nullptr;
    if (const PlayerController* player = PlayerController::Instance()) {
        if (engine::Object* mounted = player->CurrentWeapon()) {
            weapon = mounted->Get<Weapon>();
        }
    }
    if (weapon_ && weapon_.get() == weapon) {
        counts_.shotsFired += std::max(0, shotsLeft_ - weapon->shotCount);
    } else if (weaponSeen_ && !weapon_) {
        const bool expired = lifetime_ > 0.0f && now - mountedAt_ >= lifetime_ - 0.05;
        if (!expired && shotsLeft_ == 1) {
            ++counts_.shotsFired;
        }
    }
    weaponSeen_ = weapon != nullptr;
    if (weapon && weapon_.get() != weapon) {
        mountedAt_ = now;
        lifetime_ = weapon->Lifetime();
    }
    weapon_ = weapon;
    shotsLeft_ = weapon ? weapon->shotCount : 0;
}

// How long each level is held, and how much of it the car spends at the edge of its reach; only
// while the run is on: not after the last life, nor at 2048.
void RunObserver::TimeLevels() {
    constexpr double kEdge = 1.5;
    const GameManager* gm = GameManager::Instance();
    const PlayerController* player = PlayerController::Instance();
    const int level = gm ? gm->CurrentLevel() : -1;
    if (level != stayLevel_) {
        if (stay_ >= kShortStay) {
            counts_.edgeShareWorstLevel = std::max(counts_.edgeShareWorstLevel, stayEdge_ / stay_);
        }
        stayLevel_ = level;
        stay_ = stayEdge_ = 0.0;
    }
    if (!gm || !player || gm->CurrentGameState() != GameState::On || gm->IsGameOver() ||
        gm->lives <= 0 || level >= static_cast<int>(CarLevel::_2048)) {
        return;
    }
    const double dt = world_.time().deltaTime;
    const float x = player->object().position().x;
    const bool onEdge = x <= player->ReachLeft() + kEdge || x >= player->ReachRight() - kEdge;
    stay_ += dt;
    driven_ += dt;
    counts_.levelSeconds[static_cast<size_t>(level)] += dt;
    if (onEdge) {
        stayEdge_ += dt;
        edge_ += dt;
        counts_.levelEdgeSeconds[static_cast<size_t>(level)] += dt;
    }
    counts_.longestLevelSeconds = std::max(counts_.longestLevelSeconds, stay_);
}

void RunObserver::AfterFrame() {
    Attach();
    SeeLives();
    Watch();
    TimeLevels();
    // A minute into the run by its own steps: a won map stops game time for good.
    if (!counts_.objectsAt60s && world_.time().unscaledTime >= 60.0 - 1e-6) {
        counts_.objectsAt60s = world_.objectCount();
    }
}

RunSummary RunObserver::Summarise(uint64_t seed, double wallSeconds) const {
    RunSummary s = counts_;
    s.sceneIndex = world_.activeSceneBuildIndex();
    s.sceneName = world_.activeSceneName();
    s.seed = seed;
    s.gameSeconds = world_.time().time;
    s.frames = world_.time().frameCount;
    s.gameSecondsPerSecond = wallSeconds > 0 ? s.gameSeconds / wallSeconds : 0.0;
    s.runSecondsPerSecond = wallSeconds > 0 ? world_.time().unscaledTime / wallSeconds : 0.0;
    s.objectsAtEnd = world_.objectCount();
    s.edgeShare = driven_ > 0.0 ? edge_ / driven_ : 0.0;
    if (stay_ >= kShortStay) {
        s.edgeShareWorstLevel = std::max(s.edgeShareWorstLevel, stayEdge_ / stay_);
    }
    const GameManager* gm = GameManager::Instance();
    if (won_) {
        s.result = "won";
    } else if (gm && (gm->IsGameOver() || (gm->lives <= 0 && !gm->isTestMode))) {
        s.result = "lost";
    } else {
        s.result = "running";
    }
    if (const CarsGenerator* gen = gm ? gm->Generator() : nullptr) {
        s.carsOnRoad = gen->CarList().size();
    }
    return s;
}

}  // namespace powerlane
