#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "engine/Audio.h"
#include "engine/Console.h"
#include "engine/Content.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "game/GameTypes.h"
#include "traffic/CarsGenerator.h"
#include "traffic/NPCCar.h"

namespace traffic_test {

constexpr float kStep = 1.0f / 60.0f;
inline const char* const kFieldContent = POWERLANE_TEST_FIXTURES_DIR "/traffic/content";
inline const char* const kGameContent = POWERLANE_TEST_CONTENT_DIR;
inline const char* const kGameGenerated = POWERLANE_TEST_GENERATED_DIR;

inline void RunFor(engine::World& world, float seconds) {
    const long frames = std::lround(seconds / kStep);
    for (long i = 0; i < frames; ++i) {
        world.Step(kStep);
    }
}

// The fixture field: a generator that the scene sets nothing on, its two block volumes, the relay
// trigger and the road edges at x ±10; no run manager, so MaxLevel and the multiplier are the
// generator's own fallbacks.
struct FieldScene {
    explicit FieldScene(uint64_t seed = 1)
        : world((powerlane::RegisterGameTypes(), engine::Random::Seed(seed), kFieldContent)) {
        world.LoadSceneNow(0);
        gen = world.Find("CarGenerator")->Get<CarsGenerator>();
        // The field speed is class-wide and would carry over from an earlier world; no frame has
        // passed yet, so this moves nothing.
        gen->MoveField(0.0f);
    }

    const engine::Template& Template(const char* path) { return world.content().GetTemplate(path); }

    void Run(float seconds) { RunFor(world, seconds); }

    engine::World world;
    CarsGenerator* gen = nullptr;
};

// A trigger volume made in code, to touch things with.
inline engine::BoxCollider* Probe(engine::World& world, const char* tag, const engine::Vec3& at,
                                  const engine::Vec3& size = engine::Vec3(1.0f)) {
    engine::Object* probe = world.CreateObject(std::string("Probe ") + tag);
    probe->SetTag(tag);
    probe->SetPosition(at);
    auto* collider = probe->Add<engine::BoxCollider>();
    collider->SetSize(size);
    return collider;
}

constexpr const char* kExplosion = "sound_4_mixkit_explosion_and_glass_debris_1701";

// The sound manager with its four sources: music, effects, motor loop, one spare.
inline std::vector<engine::AudioSource*> AddSound(engine::World& world) {
    engine::Object* object = world.CreateObject("SoundManager");
    std::vector<engine::AudioSource*> sources;
    for (int i = 0; i < 4; ++i) {
        sources.push_back(object->Add<engine::AudioSource>());
    }
    object->Add<SoundManager>();
    return sources;
}

// How many sources play the clip now; a second play while one runs goes to another source.
inline int Playing(const std::vector<engine::AudioSource*>& sources, const char* clip) {
    return static_cast<int>(std::count_if(sources.begin(), sources.end(), [&](auto* s) {
        return s->isPlaying() && s->clip && s->clip->name == clip;
    }));
}

inline std::vector<int> Levels(const std::vector<engine::Ref<NPCCar>>& cars) {
    std::vector<int> levels;
    for (const auto& car : cars) {
        levels.push_back(car ? static_cast<int>(car->CarLevel()) : -1);
    }
    return levels;
}

// The grid cell that a placement position stands for, before anything has moved.
struct Cell {
    int x = 0;
    int z = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
    friend auto operator<=>(const Cell&, const Cell&) = default;
};

inline Cell CellOf(const CarsGenerator& gen, const engine::Vec3& p, float blockOffset) {
    return {static_cast<int>(std::lround((p.x + gen.GridWidth() * 0.5f) / gen.LaneWidth())),
            static_cast<int>(std::lround((p.z - blockOffset) / gen.PlaceLength()))};
}

// What one GenerateCars call said, in order.
struct GenEvent {
    enum Kind { Band, Created, Missed, NoPlace, NoLevel };
    Kind kind;
    int value = 0;  // Band: the level i; Created: the level; Missed: the draw
    int midLevel = 0;
    int perLevel = 0;
    int carNumber = 0;
};

inline std::vector<GenEvent> GenerationEvents(const std::vector<engine::ConsoleLine>& lines) {
    static const std::regex band(
        R"(Car Generation \|\| currentLevel: -?\d+ \|\| midLevel: (-?\d+) \|\| carLevelRange: -?\d+ )"
        R"(\|\| i: (-?\d+) \|\| carNumbersPerLevel: (-?\d+) \|\| carNumber: (-?\d+))");
    static const std::regex created(R"( Instantiating target car of level:(-?\d+))");
    static const std::regex missed(
        R"( Target car not created this time\. \|\| ProbabilityInt: (-?\d+))");
    std::vector<GenEvent> events;
    std::smatch m;
    for (const auto& line : lines) {
        if (std::regex_search(line.text, m, band)) {
            events.push_back({GenEvent::Band, std::stoi(m[2]), std::stoi(m[1]), std::stoi(m[3]),
                              std::stoi(m[4])});
        } else if (std::regex_search(line.text, m, created)) {
            events.push_back({GenEvent::Created, std::stoi(m[1])});
        } else if (std::regex_search(line.text, m, missed)) {
            events.push_back({GenEvent::Missed, std::stoi(m[1])});
        } else if (line.text.find(" Can't find free point!!!!!!!!!") != std::string::npos) {
            events.push_back({GenEvent::NoPlace});
        } else if (line.text.find(" No such level!") != std::string::npos) {
            events.push_back({GenEvent::NoLevel});
        }
    }
    return events;
}

// A step that threw is reported on the error level and the frame goes on; tests must see it.
inline int FailedSteps(const std::vector<engine::ConsoleLine>& lines) {
    int failed = 0;
    for (const auto& line : lines) {
        if (line.level == engine::LogLevel::Error &&
            line.text.find(" failed: ") != std::string::npos) {
            ++failed;
        }
    }
    return failed;
}

}  // namespace traffic_test
