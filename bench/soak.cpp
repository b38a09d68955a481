// A long run of one map: the bot drives for an hour of game time in test mode (crashes cost no
// run), the map starting again whenever it is won. Every game minute it prints the scene's object
// count and the process's resident memory, now and at its peak; both should stay flat once the
// first minutes have filled the pools.
//
//   soak --scene N [--bot expert|never-merge] [--minutes M] [--seed K]
//
// One map and bot a process, so each peak is its own; bench/soak.sh runs them all in parallel.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/Autopilot.h"
#include "engine/Audio.h"
#include "engine/Content.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/backend/NullAudioDevice.h"
#include "game/GameTypes.h"
#include "run/GameManager.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFramesAMinute = 3600;

// Kilobytes of a /proc/self/status line ("VmRSS", "VmHWM").
long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
        }
    }
    return -1;
}

struct Options {
    int scene = 2;
    std::string bot = "expert";
    int minutes = 60;
    uint64_t seed = 1;
};

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--scene") {
            o.scene = std::atoi(value);
        } else if (flag == "--bot") {
            o.bot = value;
        } else if (flag == "--minutes") {
            o.minutes = std::atoi(value);
        } else if (flag == "--seed") {
            o.seed = std::strtoull(value, nullptr, 10);
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && o.minutes > 0 && powerlane::AutopilotProfile::Named(o.bot);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: soak --scene N [--bot expert|never-merge] [--minutes M] [--seed K]\n");
        return 2;
    }
    engine::NullAudioDevice audio;
    engine::ScopedAudioDevice useAudio(audio);
    powerlane::RegisterGameTypes();
    engine::World world(POWERLANE_CONTENT_DIR);
    world.content().LoadAll();
    engine::Random::Seed(o.seed);

    const auto profile = *powerlane::AutopilotProfile::Named(o.bot);
    std::unique_ptr<powerlane::Autopilot> bot;
    int starts = 0, wins = 0;
    auto start = [&] {
        world.LoadSceneNow(o.scene);
        bot = std::make_unique<powerlane::Autopilot>(profile);
        ++starts;
    };
    start();
    std::printf("scene\tbot\tminute\tobjects\trss_kb\tpeak_kb\tstarts\tlevel\n");
    for (int minute = 1; minute <= o.minutes; ++minute) {
        for (int f = 0; f < kFramesAMinute; ++f) {
            GameManager* gm = GameManager::Instance();
            if (gm) {
                gm->isTestMode = true;
                if (gm->CurrentGameState() != GameState::On && world.time().frameCount > 2 &&
                    !gm->IsGameOver()) {
                    // Won: the next run of the same map.
                    ++wins;
                    start();
                }
            }
            bot->Drive(world);
            world.Step(kDt);
        }
        const GameManager* gm = GameManager::Instance();
        std::printf("%d\t%s\t%d\t%zu\t%ld\t%ld\t%d\t%d\n", o.scene, o.bot.c_str(), minute,
                    world.objectCount(), StatusKb("VmRSS"), StatusKb("VmHWM"), starts,
                    gm ? gm->CurrentLevel() : -1);
        std::fflush(stdout);
    }
    std::fprintf(stderr, "scene %d, %s: %d starts, %d won\n", o.scene, o.bot.c_str(), starts, wins);
    return 0;
}
