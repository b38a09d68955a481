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
class InputRecorder;
class InputReplay;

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
    // Loads the content and the options' scene. Throws engine::ContentError for bad content,
    // SceneIndexError for a scene the build list lacks, InputRecordError for a record that cannot
    // be replayed and InputRecordWriteError for one that cannot be written. With a replay, the
    // record's scene, seed and settings take the place of the options' and the player's own.
    // The devices must outlive the session.
    Session(const RunOptions& options, engine::AudioDevice& audio, engine::Renderer& renderer);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // One frame of `dt` real seconds: due presses, the autopilot, then the world's step (which
    // renders through the session's renderer). A replay feeds the record's input and step in
    // their place. A recorder writes down the input the frame saw.
    void Frame(float dt);

    // A replay has fed every frame it holds.
    bool replayFinished() const;
    // Writes what a recording still owes; false when the record could not be written in full.
    bool FinishRecord();

    engine::World& world() { return *world_; }
    engine::Preferences& preferences() { return *preferences_; }
    uint64_t seed() const { return seed_; }
    RunSummary Summary() const;

private:
    void Click();
    // Refuses a replay of a record from another game version or other content, unless asked.
    void CheckRecordMatches(const RunOptions& options) const;
    uint64_t seed_ = 0;
    std::unique_ptr<engine::Preferences> preferences_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<RunObserver> observer_;
    std::unique_ptr<Autopilot> autopilot_;
    std::unique_ptr<InputReplay> replay_;
    std::unique_ptr<InputRecorder> recorder_;
    std::vector<ScheduledPress> presses_;
    std::vector<ScheduledClick> clicks_;
    bool clickHeld_ = false;
    std::chrono::steady_clock::time_point wallStart_;
    uint64_t errorsBefore_ = 0;
};

}  // namespace powerlane
