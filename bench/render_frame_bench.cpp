// The GL ES renderer on the first map and on the stress fill (250 cars): draw calls (the batches
// a frame can need, and those it issued) and bytes uploaded per frame, heap allocations while
// drawing, and the CPU time to build and submit a frame beside the simulation step's own time in
// the same run. Needs a display (run it under xvfb-run); the window is 540 x 960, a phone's shape.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>

#include "bench/support/CountingAllocator.h"
#include "engine/Content.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/backend/GlesRenderer.h"
#include "game/GameTypes.h"
#include "traffic/CarsGenerator.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr uint64_t kSeed = 1;

GLFWwindow* Window() {
    static GLFWwindow* window = [] {
        if (!glfwInit()) {
            std::fprintf(stderr, "no display: run this under xvfb-run\n");
            std::exit(1);
        }
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        GLFWwindow* w = glfwCreateWindow(kWidth, kHeight, "bench", nullptr, nullptr);
        if (!w) {
            std::fprintf(stderr, "no GL ES 3.0 context\n");
            std::exit(1);
        }
        glfwMakeContextCurrent(w);
        glfwSwapInterval(0);
        return w;
    }();
    return window;
}

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// A map loaded from the shipped content, run for a few seconds so traffic fills the road; the
// stress map is then filled as its generator's stress start fills it.
std::unique_ptr<engine::World> Load(const char* scene, bool stressFill) {
    powerlane::RegisterGameTypes();
    engine::Random::Seed(kSeed);
    auto world = std::make_unique<engine::World>(POWERLANE_CONTENT_DIR, POWERLANE_GENERATED_DIR);
    world->input().SetScreenSize({kWidth, kHeight});
    world->LoadSceneNow(world->content().SceneFile(scene));
    world->Step(kDt);
    if (stressFill) {
        world->FindObjectOfType<CarsGenerator>()->DumpStart();
    }
    // Past the safe time the run starts with, whose see-through aura would add a draw.
    for (int i = 0; i < 180; ++i) {
        world->Step(kDt);
    }
    return world;
}

// Each iteration is one frame of the game: the simulation step (no drawing in it), then the
// renderer building and submitting the frame, timed apart; the GPU's work and the buffer swap
// come after, outside both figures.
void Frame(benchmark::State& state, const char* scene, bool stressFill) {
    Window();
    engine::GlesRenderer renderer(POWERLANE_CONTENT_DIR, POWERLANE_GENERATED_DIR);
    std::unique_ptr<engine::World> world = Load(scene, stressFill);
    renderer.Render(*world);  // the first frame grows the reused buffers
    glFinish();
    double stepMicros = 0.0, renderMicros = 0.0, finishMicros = 0.0, prepareMicros = 0.0;
    uint64_t allocations = 0;
    engine::RenderStats stats;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        world->Step(kDt);
        const auto t1 = Clock::now();
        const bench::AllocationTally before = bench::Allocations();
        renderer.Render(*world);
        allocations += bench::Allocations().count - before.count;
        const auto t2 = Clock::now();
        glFinish();
        glfwSwapBuffers(Window());
        const auto t3 = Clock::now();
        stepMicros += Micros(t1 - t0);
        renderMicros += Micros(t2 - t1);
        finishMicros += Micros(t3 - t2);
        stats = renderer.lastFrameStats();
        prepareMicros += stats.prepareMicros;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["cars"] =
        static_cast<double>(world->FindObjectOfType<CarsGenerator>()->CarList().size());
    // Batches, not issued calls: an empty batch is skipped, so the issued count says what was on
    // the road (a see-through glow or not) rather than what more cars cost.
    state.counters["draw_calls"] = stats.drawCallsAtMost;
    state.counters["draw_calls_issued"] = stats.drawCalls;
    state.counters["bytes_uploaded"] = static_cast<double>(stats.bytesUploaded);
    state.counters["instances"] = stats.instances;
    state.counters["step_us"] = stepMicros / frames;
    state.counters["render_cpu_us"] = renderMicros / frames;
    // The game's own share of that: what to draw and the UI's layout, not the driver's work.
    state.counters["prepare_us"] = prepareMicros / frames;
    state.counters["gpu_and_swap_us"] = finishMicros / frames;
    state.counters["fps_540x960"] = 1e6 / ((stepMicros + renderMicros + finishMicros) / frames);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
}

void BM_FirstMapFrame(benchmark::State& state) {
    Frame(state, "Scenes/Map1", false);
}
void BM_StressFillFrame(benchmark::State& state) {
    Frame(state, "Scenes/Stress", true);
}

}  // namespace

BENCHMARK(BM_FirstMapFrame)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StressFillFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
