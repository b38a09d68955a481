/*
 * Builds one game from the options and advances it a frame at a time, on live and scheduled input
 * or on a recorded run. The constructor settles seed, scene and settings first, since the world,
 * the scene and a new record all depend on them. In each frame the input is put together before
 * the world steps, and the recorder and observer look at it afterwards. Summary joins the
 * observer's counts with the error counts of the console and the world.
 */
#include "app/Session.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "app/Autopilot.h"
#include "app/InputRecorder.h"
#include "app/InputReplay.h"
#include "engine/Audio.h"
#include "engine/Console.h"
#include "engine/Content.h"
#include "engine/LocalAdNetwork.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/GameTypes.h"

namespace powerlane {
namespace {

// The random bits keep two runs that read the same clock value from sharing a seed, barring
// chance.
uint64_t ClockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           std::random_device{}();
}

}  // namespace

Session::Session(const RunOptions& options, engine::AudioDevice& audio, engine::Renderer& renderer)
    : seed_(options.seed.value_or(ClockSeed())),
      presses_(options.presses),
      clicks_(options.clicks),
      errorsBefore_(engine::Console::ErrorsWritten()) {
    RegisterGameTypes();
    int scene = options.scene;
    bool noAds = options.noAds;
    if (options.replay) {
        replay_ = std::make_unique<InputReplay>(*options.replay);
        const InputRecordHeader& header = replay_->header();
        seed_ = header.seed;
        scene = header.scene;
        noAds = header.noAds;
        // Scheduled input would come on top of the recorded input and change the outcome.
        presses_.clear();
        clicks_.clear();
        // The recorded settings, kept in memory: a replay never writes over the player's own.
        preferences_ = std::make_unique<engine::Preferences>();
        for (const auto& [key, value] : header.preferences) {
            std::visit(
                [&, &k = key](auto v) {
                    // The visitor is instantiated for each type the variant holds, so an int
                    // setting goes back as an int and not as a float.
                    if constexpr (std::is_same_v<decltype(v), int>) {
                        preferences_->SetInt(k, v);
                    } else {
                        preferences_->SetFloat(k, v);
                    }
                },
                value);
        }
    } else {
        preferences_ = std::make_unique<engine::Preferences>(
            options.prefs ? *options.prefs : engine::Preferences::DefaultPath());
    }
    if (noAds) {
        engine::LocalAdNetwork::Shared().SetSettings({.failToLoad = true});
    }
    // Seeded before the world is made, so random draws during loading follow seed_ too.
    engine::Random::Seed(seed_);
    engine::AudioDevice::SetCurrent(&audio);

    world_ = std::make_unique<engine::World>(options.content, options.generated);
    if (replay_) {
        CheckRecordMatches(options);
    }
    world_->SetPreferences(preferences_.get());
    world_->SetRenderer([&renderer](engine::World& world) { renderer.Render(world); });
    if (options.readAllScenes) {
        world_->content().LoadAll();
    }
    // The range is the same as in the next check, but the fault lies with the record: in a list of
    // 5 scenes, index 5 from a record ends with exit code 1, from --scene with 2.
    if (replay_ && scene >= world_->sceneCount()) {
        throw InputRecordError(
            fmt::format("input record {}: scene {} is not in the build list, which has {} scenes",
                        options.replay->string(), scene, world_->sceneCount()));
    }
    if (scene < 0 || scene >= world_->sceneCount()) {
        throw SceneIndexError(
            fmt::format("--scene {} is not in the build list, which has {} scenes", scene,
                        world_->sceneCount()));
    }
    // Seed, scene and ad setting are the ones settled above, so recording during a replay carries
    // on the replayed record's values.
    if (options.record) {
        // The settings as the run found them, before the scene's first frame can change them.
        InputRecordHeader header{.scene = scene,
                                 .seed = seed_,
                                 .noAds = noAds,
                                 .content = ContentFingerprint(world_->content().root())};
        preferences_->ForEach([&](const std::string& key, auto value) {
            header.preferences.emplace_back(key, value);
        });
        recorder_ = std::make_unique<InputRecorder>(*options.record, header);
    }
    world_->LoadSceneNow(scene);
    observer_ = std::make_unique<RunObserver>(*world_);
    if (options.autopilot) {
        autopilot_ = std::make_unique<Autopilot>(options.autopilotProfile);
    }
    // Taken last, so loading time does not lower the per-second speeds in the summary.
    wallStart_ = std::chrono::steady_clock::now();
}

Session::~Session() {
    // What a slider drag left pending is written before the program ends.
    preferences_->SetDeferred(false);
    // The world's sources let go of their voices before the device stops being current.
    observer_.reset();
    // The observer refers to the world and so went first. The world holds a raw pointer to
    // preferences_, which therefore stays until the members are destroyed.
    world_.reset();
    engine::AudioDevice::SetCurrent(nullptr);
}

void Session::Frame(float dt) {
    if (replay_) {
        // Next fills the world's input and returns the recorded step, which replaces the caller's.
        dt = replay_->Next(world_->input());
    }
    // A press is due once game time has reached it; it is held for that one frame.
    std::erase_if(presses_, [&](const ScheduledPress& p) {
        // The tolerance lets a press set for 1.0 s go at a clock reading of 0.9999999999 instead
        // of one frame late. Returning true removes the press, so it fires once.
        if (world_->time().time + 1e-9 < p.at) {
            return false;
        }
        world_->input().TapKey(p.key);
        return true;
    });
    Click();
    if (autopilot_) {
        autopilot_->Drive(*world_);
    }
    world_->Step(dt);
    if (recorder_) {
        recorder_->Frame(dt, world_->input());
    }
    observer_->AfterFrame();
}

// Another game or other content plays the same input to another outcome, which would pass for
// the recorded run's; the player may still want to watch it.
void Session::CheckRecordMatches(const RunOptions& options) const {
    const std::string mismatch =
        RecordMismatch(replay_->header(), ContentFingerprint(world_->content().root()));
    if (mismatch.empty()) {
        return;
    }
    const std::string line =
        fmt::format("input record {} was made {}", options.replay->string(), mismatch);
    if (!options.replayAnyway) {
        throw InputRecordError(line + "; --replay-anyway replays it all the same");
    }
    engine::Console::Warning(line + "; replaying it anyway, to what may be another outcome");
}

// False without a replay, so a loop waiting on this alone would not end.
bool Session::replayFinished() const {
    return replay_ && replay_->finished();
}

// Having no recorder counts as success, so callers need not ask whether the run was recorded.
bool Session::FinishRecord() {
    return !recorder_ || recorder_->Finish();
}

// A scheduled click is a finger put down on the widget's middle and lifted the frame after.
void Session::Click() {
    constexpr int kFinger = 97;
    engine::Input& input = world_->input();
    // Lifting takes a whole frame, so clicks never overlap: of two due at 2 s, the first goes down
    // in frame N and up in N+1, and the second goes down in N+2.
    if (clickHeld_) {
        input.TouchUp(kFinger);
        clickHeld_ = false;
        return;
    }
    // Clicks go by unscaled time, unlike key presses, so they still come due while game time is
    // stopped. The first due in list order is taken, not the earliest.
    const auto due = std::find_if(clicks_.begin(), clicks_.end(), [&](const ScheduledClick& c) {
        return world_->time().unscaledTime + 1e-9 >= c.at;
    });
    if (due == clicks_.end()) {
        return;
    }
    const engine::Object* target = world_->Find(due->path);
    const engine::Widget* widget = target ? target->Get<engine::Widget>() : nullptr;
    if (!widget) {
        engine::Console::Warning(
            fmt::format("--click: no widget {} is on the screen at {} s", due->path, due->at));
    } else {
        input.TouchDown(kFinger, widget->Rect().center());
        clickHeld_ = true;
    }
    // Erased even when no widget was found, so a click is tried once and warns once. It comes last
    // because `due` points into the list.
    clicks_.erase(due);
}

RunSummary Session::Summary() const {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    RunSummary summary = observer_->Summarise(seed_, wall);
    // The console's count was already running when this session began: 3 errors before and 5 now
    // give 2. The starting count is read before anything is loaded, so loading errors are
    // included.
    summary.errors = static_cast<int>(engine::Console::ErrorsWritten() - errorsBefore_);
    // ReportSummary picks the exit code by this number.
    summary.stepFailures = world_->stepFailures();
    return summary;
}

}  // namespace powerlane
