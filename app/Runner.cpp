#include "app/Runner.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>

#include <fmt/format.h>

#include "app/Autopilot.h"
#include "app/GameTypes.h"
#include "app/RunSummary.h"
#include "engine/Console.h"
#include "engine/Content.h"
#include "engine/LocalAdNetwork.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/backend/NullAudioDevice.h"

namespace powerlane {
namespace {

constexpr float kFixedStep = 1.0f / 60.0f;

uint64_t ClockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           std::random_device{}();
}

}  // namespace

int RunHeadless(const RunOptions& options, std::ostream& out, std::ostream& log) {
    const bool colour = &log == &std::cerr && isatty(STDERR_FILENO);
    engine::Console::SetListener([&log, colour](const engine::ConsoleLine& line) {
        log << (colour ? engine::RichTextToAnsi(line.text) : line.text) << '\n';
    });
    struct ListenerReset {
        ~ListenerReset() { engine::Console::SetListener(nullptr); }
    } reset;

    RegisterGameTypes();
    if (options.noAds) {
        engine::LocalAdNetwork::Shared().SetSettings({.failToLoad = true});
    }
    const uint64_t seed = options.seed.value_or(ClockSeed());
    engine::Random::Seed(seed);

    try {
        engine::Preferences prefs(options.prefs.value_or(engine::Preferences::DefaultPath()));
        // Headless runs are silent; declared before the world so that its sources let go first.
        engine::NullAudioDevice audio;
        engine::ScopedAudioDevice useAudio(audio);
        engine::World world(options.content);
        world.SetPreferences(&prefs);
        world.content().LoadAll();
        if (options.scene >= world.sceneCount()) {
            log << fmt::format("error: --scene {} is not in the build list, which has {} scenes\n",
                               options.scene, world.sceneCount());
            return kExitUsage;
        }
        world.LoadSceneNow(options.scene);
        RunObserver observer(world);
        std::optional<Autopilot> autopilot;
        if (options.autopilot) {
            autopilot.emplace();
        }
        const auto frames = static_cast<int64_t>(std::llround(options.seconds / kFixedStep));
        const auto wallStart = std::chrono::steady_clock::now();
        std::vector<ScheduledPress> presses = options.presses;
        for (int64_t i = 0; i < frames; ++i) {
            // A press is due once game time has reached it; it is held for that one frame.
            std::erase_if(presses, [&](const ScheduledPress& p) {
                if (world.time().time + 1e-9 < p.at) {
                    return false;
                }
                world.input().TapKey(p.key);
                return true;
            });
            if (autopilot) {
                autopilot->Drive(world);
            }
            world.Step(kFixedStep);
            observer.AfterFrame();
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const RunSummary summary = observer.Summarise(seed, wall);
        out << SummaryLine(summary) << '\n';
        if (options.summaryJson) {
            std::ofstream file(*options.summaryJson);
            file << SummaryJson(summary).dump(2) << '\n';
            if (!file.flush()) {
                log << fmt::format("error: --summary-json could not write {}\n",
                                   options.summaryJson->string());
                return kExitUsage;
            }
        }
        return kExitOk;
    } catch (const engine::ContentError& e) {
        log << "error: " << e.what() << '\n';
        return kExitContentError;
    }
}

int RunFromCommandLine(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::cerr << "powerlane: " << parsed.error << '\n';
        return kExitUsage;
    }
    RunOptions& options = parsed.options;
    if (options.help) {
        std::cout << UsageText();
        return kExitOk;
    }
    if (options.version) {
        std::cout << "powerlane " << POWERLANE_VERSION << '\n';
        return kExitOk;
    }
    if (options.content.empty()) {
        options.content = POWERLANE_CONTENT_DIR;
    }
    if (!options.headless) {
        std::cerr << "powerlane: this build has no window yet; running headless\n";
    }
    return RunHeadless(options, std::cout, std::cerr);
}

}  // namespace powerlane
