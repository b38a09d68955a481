#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/CommandLine.h"
#include "app/RunSummary.h"

namespace engine {
class AudioDevice;
class Preferences;
class Renderer;
class World;
}  // namespace engine

namespace powerlane {

class Autopilot;

// A scene index that the build list does not hold (a command-line fault, not a content one).
class SceneIndexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One running game: content, world, preferences, the devices it plays through, the scheduled
// presses and the autopilot. Every target drives it the same way: its backend fills the input,
// then calls Frame once per frame; the session never loops by itself.
class Session {
public:
    // Loads the content and the options' scene. Throws engine::ContentError for bad content and
    // SceneIndexError for a scene the build list lacks. The devices must outlive the session.
    Session(const RunOptions& options, engine::AudioDevice& audio, engine::Renderer& renderer);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // One frame of `dt` real seconds: due presses, the autopilot, then the world's step (which
    // renders through the session's renderer).
    void Frame(float dt);

    engine::World& world() { return *world_; }
    engine::Preferences& preferences() { return *preferences_; }
    uint64_t seed() const { return seed_; }
    RunSummary Summary() const;

private:
    uint64_t seed_ = 0;
    std::unique_ptr<engine::Preferences> preferences_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<RunObserver> observer_;
    std::unique_ptr<Autopilot> autopilot_;
    std::vector<ScheduledPress> presses_;
    std::chrono::steady_clock::time_point wallStart_;
    uint64_t errorsBefore_ = 0;
};

}  // namespace powerlane
