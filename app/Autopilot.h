#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class GameManager;
class PlayerController;

namespace engine {
class Input;
class Object;
struct Time;
class World;
}  // namespace engine

namespace powerlane {

// How the bot plays: how far ahead it looks, how late its hands follow its eyes, and whether it
// goes for merges at all.
struct AutopilotProfile {
    float horizon = 4.0f;   // game seconds of road it plans over
    float reaction = 0.0f;  // real seconds between seeing and the stick moving
    bool merges = true;     // false: cars of its level are avoided like any other

    // Plans the whole road it can see and answers at once.
    static AutopilotProfile Expert() { return {}; }
    // Plays like a person: about a quarter second to react, and an eye on the nearer road.
    static AutopilotProfile Human() { return {.horizon = 1.6f, .reaction = 0.25f}; }
    // Never merges, so a run in test mode goes on for as long as it is driven.
    static AutopilotProfile NeverMerge() { return {.merges = false}; }
    // "expert", "human", "never-merge"; nothing for any other name.
    static std::optional<AutopilotProfile> Named(std::string_view name);
};

// A bot that plays a map as a person would. It looks at the road ahead (where each car, obstacle
// and pick-up is, how big it is, what kind it is and which level a car carries) and answers only
// through the on-screen joystick's deflection, given as the gamepad's left stick, and the fire key
// U. It reads the world and writes input; nothing else.
class Autopilot {
public:
    explicit Autopilot(AutopilotProfile profile = AutopilotProfile::Expert()) : profile_(profile) {}

    // Looks at the world as the last frame left it and writes the input of the next frame.
    void Drive(engine::World& world);

    // What the bot last put on the stick.
    float deflection() const { return applied_; }
    int64_t fireTaps() const { return fireTaps_; }

private:
    enum class Kind { Car, Barrier, Oil, Spikes, Bonus };
    // One thing on the road as seen now: its extent across and along the road, and whether it
    // rides with the traffic or lies on the road.
    struct Thing {
        Kind kind;
        int level;  // of a car
        bool rides;
        float x, halfWidth;
        float zMin, zMax;
        float reward;  // of a pick-up
    };
    // A plan over a grid of lateral cells by steps of a few frames, for the car at one level:
    // what each cell costs, where a merge ends the plan (and with which car), the best value from
    // each cell and the move that gets it.
    struct Layer {
        int level = 0;
        std::vector<float> cost, merge, value;
        std::vector<int16_t> target;
        std::vector<int8_t> move;
        std::vector<float> far;  // cars to merge with beyond the horizon
    };

    void LetGo(engine::Input& input);
    void ReadClock(const engine::Time& clock);
    void Learn(const PlayerController& player, float x);
    void FollowLevel(const GameManager& gm);
    void PlanAround(const engine::Object& car);
    void Steer(float x);
    void Look();
    void TrackSpeeds();
    void Plan(float halfWidthNow, float zMin, float zMax);
    void Steering(float stepTime);
    // The road is still coming back to its pace after a hit.
    bool Recovering() const { return trafficApproach_ < trafficCruise_ - 0.5f; }
    void Travel(float now, float cruise, std::vector<float>& out) const;
    bool Overlaps(const Thing& thing, int step, float zMin, float zMax) const;
    void Mark(Layer& layer, const Thing& thing, int16_t index, float zMax);
    void MarkMerge(Layer& layer, const Thing& thing, int16_t index);
    void MarkBonus(Layer& layer, const Thing& thing, int steps);
    void MarkHazard(Layer& layer, const Thing& thing);
    void MarkSwollen(const Thing& thing, int16_t index, int level, float zMin, float zMax);
    void Solve(Layer& layer, const Layer* after);
    bool ShouldFire(const engine::Object& car) const;

    std::vector<Thing> things_;
    // The objects seen, with their z, for the speeds of the next frame.
    struct Seen {
        const engine::Object* object;
        bool rides;
        float z;
    };
    std::vector<Seen> seen_;
    // Last frame's z of each object seen, ordered by object for lookups: kept in place from frame
    // to frame, so the bot's step needs no heap.
    struct LastZ {
        const engine::Object* object;
        uint32_t order;  // an object seen twice keeps the later z
        float z;
    };
    std::vector<LastZ> lastZ_;
    std::vector<float> trafficSamples_, roadSamples_;
    // How fast the traffic and the road come closer, now and when cruising (units a game second),
    // and how far they will have come after each step.
    float trafficApproach_ = 0.0f, trafficCruise_ = 0.0f;
    float roadApproach_ = 0.0f, roadCruise_ = 0.0f;
    bool roadSpeedKnown_ = false;
    std::vector<float> trafficTravel_, roadTravel_;

    // How fast a full deflection moved the car in the last frame (units a game second); oil,
    // spikes and the slow spells after a hit change it, so the bot learns it as it drives.
    float gain_ = 8.0f;
    float lastDt_ = 0.0f, frameDt_ = 1.0f / 60.0f;
    double now_ = 0.0;
    float lastX_ = 0.0f;
    bool haveLastX_ = false;
    bool frozen_ = false;  // the car stopped answering: a crash froze the controls
    double frozenAt_ = 0.0;

    // The car's half extents when it sits still, and the time since it last levelled up (the
    // level-up punch swells it).
    float restWidth_ = 0.95f, restLength_ = 1.95f;
    bool haveSize_ = false;
    int lastLevel_ = -1;
    int lives_ = 3;  // as the lives bar shows
    double sinceLevelUp_ = 1e9;

    int steps_ = 0;
    int framesPerStep_ = 4;
    Layer plan_, afterMerge_;       // at the level now, and after the next merge
    std::vector<int16_t> swollen_;  // what a car swollen by a merge would touch, per cell and step
    std::vector<int> lastStep_;     // the last step each car overlaps the car's stretch of road
    std::vector<uint8_t> overlap_;  // the steps the thing being marked overlaps it
    std::vector<float> widthAt_;    // the car's half width at each step
    std::vector<uint8_t> canMove_;  // whether the car can move a cell in each step
    std::vector<float> row_;
    int planDirection_ = 0;
    float probeSign_ = 1.0f;

    // Decisions on their way to the hands, oldest first, stamped with the real time they were made.
    struct Decision {
        double at;
        float deflection;
        bool fire;
    };
    void Act(engine::Input& input, bool fire);
    // Where the decisions still on their way will have moved the car from `x`.
    float Committed(float x) const;
    float lead_ = 0.0f;  // game seconds until what is decided now reaches the stick
    float timeScale_ = 1.0f;

    AutopilotProfile profile_;
    std::vector<Decision> pending_;  // oldest first
    double realNow_ = 0.0;
    float deflection_ = 0.0f;  // what the plan wants now
    float applied_ = 0.0f;     // what the stick shows
    int64_t fireTaps_ = 0;
    double lastFireTime_ = -1e9;
};

}  // namespace powerlane
