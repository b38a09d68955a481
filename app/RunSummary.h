#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Ref.h"

class NPCCar;
class Weapon;
class RoadObject;
class PlayerController;
class CarsGenerator;

namespace engine {
class BoxCollider;
class World;
}  // namespace engine

namespace powerlane {

// What one headless run came to.
struct RunSummary {
    int sceneIndex = -1;
    std::string sceneName;
    uint64_t seed = 0;
    double gameSeconds = 0.0;
    int64_t frames = 0;
    int levelIndex = 0;  // the highest the player's car reached
    int lives = 0;
    int merges = 0;
    int crashes = 0;
    int livesLost = 0;
    int pickUps = 0;
    int shotsFired = 0;
    int carsDestroyed = 0;
    int obstaclesDestroyed = 0;
    std::string result = "running";  // "won", "lost" or "running"
    int errors = 0;                  // error-level console lines
    int stepFailures = 0;            // behaviour steps that threw, among the errors
    double gameSecondsPerSecond = 0.0;
    // The run's own clock, which keeps going while game time is slowed or stopped.
    double runSecondsPerSecond = 0.0;
    std::optional<size_t> objectsAt60s;  // after the run's first 60 s of steps, if it had them
    size_t objectsAtEnd = 0;
    size_t carsOnRoad = 0;
    // Game seconds of the longest stay at one level short of 2048, while the run was on.
    double longestLevelSeconds = 0.0;
    // Shares of the driven time the car spent within 1.5 units of the farthest it can steer:
    // over the run, and in the level (held 5 s or more) where it was largest.
    double edgeShare = 0.0;
    double edgeShareWorstLevel = 0.0;
    // Game seconds at each level index short of 2048 while the run was on, and of them at the edge.
    std::vector<double> levelSeconds = std::vector<double>(10, 0.0);
    std::vector<double> levelEdgeSeconds = std::vector<double>(10, 0.0);

    int levelNumber() const { return 2 << levelIndex; }
};

std::string SummaryLine(const RunSummary& summary);
nlohmann::ordered_json SummaryJson(const RunSummary& summary);

// Counts what happens in a run by watching it: the car's collision event, the contacts of the
// road objects, and the state of the run, the road and the projectiles after every frame. It
// changes nothing; its subscriptions lapse by themselves once it is gone.
class RunObserver : public engine::Tracked {
public:
    explicit RunObserver(engine::World& world);

    // After every frame.
    void AfterFrame();
    RunSummary Summarise(uint64_t seed, double wallSeconds) const;

private:
    void Attach();
    void Watch();
    void ListenTo(CarsGenerator* gen);
    void CountShots();
    void SeeLives();
    void OnCollision(int code);
    void OnRoadContact(RoadObject* roadObject, engine::BoxCollider* other);
    void OnBlownUp(NPCCar* car);
    void TimeLevels();

    engine::World& world_;
    engine::Ref<PlayerController> player_;
    int lastLives_ = 0;
    bool haveLives_ = false;
    RunSummary counts_;
    bool won_ = false;
    engine::Ref<Weapon> weapon_;  // the launcher the car fires, and what it had left
    bool weaponSeen_ = false;
    int shotsLeft_ = 0;
    double mountedAt_ = 0.0;
    float lifetime_ = 0.0f;
    std::vector<engine::Ref<RoadObject>> hitObstacles_;
    int stayLevel_ = -1;
    double stay_ = 0.0, stayEdge_ = 0.0, driven_ = 0.0, edge_ = 0.0;
};

}  // namespace powerlane
