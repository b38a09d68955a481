#include "app/Session.h"

#include <chrono>
#include <random>

#include <fmt/format.h>

#include "app/Autopilot.h"
#include "engine/Audio.h"
#include "engine/Console.h"
#include "engine/Content.h"
#include "engine/LocalAdNetwork.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/World.h"
#include "game/GameTypes.h"

namespace powerlane {
namespace {

uint64_t ClockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           std::random_device{}();
}

}  // namespace

Session::Session(const RunOptions& options, engine::AudioDevice& audio, engine::Renderer& renderer)
    : seed_(options.seed.value_or(ClockSeed())),
      presses_(options.presses),
      errorsBefore_(engine::Console::ErrorsWritten()) {
    RegisterGameTypes();
    if (options.noAds) {
        engine::LocalAdNetwork::Shared().SetSettings({.failToLoad = true});
    }
    engine::Random::Seed(seed_);
    engine::AudioDevice::SetCurrent(&audio);

    preferences_ = std::make_unique<engine::Preferences>(
        options.prefs.value_or(engine::Preferences::DefaultPath()));
    world_ = std::make_unique<engine::World>(options.content, options.generated);
    world_->SetPreferences(preferences_.get());
    world_->SetRenderer([&renderer](engine::World& world) { renderer.Render(world); });
    world_->content().LoadAll();
    if (options.scene < 0 || options.scene >= world_->sceneCount()) {
        throw SceneIndexError(
            fmt::format("--scene {} is not in the build list, which has {} scenes", options.scene,
                        world_->sceneCount()));
    }
    world_->LoadSceneNow(options.scene);
    observer_ = std::make_unique<RunObserver>(*world_);
    if (options.autopilot) {
        autopilot_ = std::make_unique<Autopilot>();
    }
    wallStart_ = std::chrono::steady_clock::now();
}

Session::~Session() {
    // What a slider drag left pending is written before the program ends.
    preferences_->SetDeferred(false);
    // The world's sources let go of their voices before the device stops being current.
    observer_.reset();
    world_.reset();
    engine::AudioDevice::SetCurrent(nullptr);
}

void Session::Frame(float dt) {
    // A press is due once game time has reached it; it is held for that one frame.
    std::erase_if(presses_, [&](const ScheduledPress& p) {
        if (world_->time().time + 1e-9 < p.at) {
            return false;
        }
        world_->input().TapKey(p.key);
        return true;
    });
    if (autopilot_) {
        autopilot_->Drive(*world_);
    }
    world_->Step(dt);
    observer_->AfterFrame();
}

RunSummary Session::Summary() const {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    RunSummary summary = observer_->Summarise(seed_, wall);
    summary.errors = static_cast<int>(engine::Console::ErrorsWritten() - errorsBefore_);
    summary.stepFailures = world_->stepFailures();
    return summary;
}

}  // namespace powerlane
