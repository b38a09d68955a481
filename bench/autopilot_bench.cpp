// The autopilot playing the map, in simulated game seconds per wall-clock second: on the shipped
// map, and on the stress scene (the map with blocks of 40 lines, so up to 160 cars a block) after
// the generator's stress fill; and the heap allocations of the bot's own decisions.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/Autopilot.h"
#include "bench/support/CountingAllocator.h"
#include "engine/Content.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/backend/NullAudioDevice.h"
#include "game/GameTypes.h"
#include "run/GameManager.h"
#include "traffic/CarsGenerator.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr double kGameSecondsPerIteration = 60.0;
constexpr int kMapScene = 2;

// One run of a scene with the bot at the wheel; a fresh run starts whenever one is over (a won map
// stops game time, a lost one stops the road).
class Drive {
public:
    explicit Drive(bool stress)
        : stress_(stress), world_(POWERLANE_CONTENT_DIR, POWERLANE_GENERATED_DIR) {
        powerlane::RegisterGameTypes();
        world_.content().LoadAll();
    }

    void Start(uint64_t seed) {
        engine::Random::Seed(seed);
        if (stress_) {
            world_.LoadSceneNow(world_.content().SceneFile("Scenes/Stress"));
        } else {
            world_.LoadSceneNow(kMapScene);
        }
        bot_ = std::make_unique<powerlane::Autopilot>();
        // The manager generates its level on its first frame; the stress fill comes on top.
        world_.Step(kDt);
        if (stress_) {
            CarsGenerator* gen = Generator();
            if (!gen) {
                std::fprintf(stderr, "the stress scene has no traffic generator\n");
                std::exit(1);
            }
            gen->DumpStart();
            carsAfterFill_ = gen->CarList().size();
        }
    }

    bool Over() const {
        const GameManager* gm = GameManager::Instance();
        return !gm || gm->CurrentGameState() != GameState::On || gm->IsGameOver() || gm->lives <= 0;
    }

    // Frames until `seconds` of game time have passed or the run is over; the game time done.
    double Play(double seconds) {
        const double start = world_.time().time;
        while (world_.time().time - start < seconds && !Over()) {
            // The bot's share alone: the frame itself spawns cars and may allocate.
            const uint64_t allocationsBefore = bench::Allocations().count;
            bot_->Drive(world_);
            botAllocations_ += bench::Allocations().count - allocationsBefore;
            ++botFrames_;
            world_.Step(kDt);
            if (const CarsGenerator* gen = Generator()) {
                carFrames_ += gen->CarList().size();
                ++frames_;
            }
        }
        return world_.time().time - start;
    }

    CarsGenerator* Generator() const {
        const GameManager* gm = GameManager::Instance();
        return gm ? gm->Generator() : nullptr;
    }
    size_t carsAfterFill() const { return carsAfterFill_; }
    double botAllocationsPerFrame() const {
        return botFrames_ ? static_cast<double>(botAllocations_) / static_cast<double>(botFrames_)
                          : 0.0;
    }
    double meanCars() const {
        return frames_ ? static_cast<double>(carFrames_) / static_cast<double>(frames_) : 0.0;
    }

private:
    bool stress_;
    engine::NullAudioDevice audio_;
    engine::ScopedAudioDevice useAudio_{audio_};
    engine::World world_;
    std::unique_ptr<powerlane::Autopilot> bot_;
    size_t carsAfterFill_ = 0;
    uint64_t carFrames_ = 0, frames_ = 0;
    uint64_t botAllocations_ = 0, botFrames_ = 0;
};

void Run(benchmark::State& state, bool stress) {
    Drive drive(stress);
    uint64_t seed = 1;
    drive.Start(seed);
    double gameSeconds = 0.0;
    size_t runs = 1, cars = drive.carsAfterFill();
    for (auto _ : state) {
        double left = kGameSecondsPerIteration;
        while (left > 0.0) {
            if (drive.Over()) {
                state.PauseTiming();
                drive.Start(++seed);
                ++runs;
                cars += drive.carsAfterFill();
                state.ResumeTiming();
            }
            left -= drive.Play(left);
        }
        gameSeconds += kGameSecondsPerIteration;
    }
    state.counters["sim_s_per_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["runs"] = static_cast<double>(runs);
    state.counters["cars_on_road"] = drive.meanCars();
    state.counters["bot_allocs_per_frame"] = drive.botAllocationsPerFrame();
    if (stress) {
        state.counters["cars_after_fill"] = static_cast<double>(cars) / static_cast<double>(runs);
    }
}

void BM_AutopilotMap(benchmark::State& state) {
    Run(state, false);
}
void BM_AutopilotStressFill(benchmark::State& state) {
    Run(state, true);
}

}  // namespace

BENCHMARK(BM_AutopilotMap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AutopilotStressFill)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
