// The desktop window: how long from process start until the first frame is on screen, beside an
// empty GL ES window program built the same way; and frames per second of a map at the phone
// size, on a private X server (software GL, so a floor rather than what a GPU does).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/Session.h"
#include "app/WindowRunner.h"
#include "engine/Renderer.h"
#include "engine/World.h"
#include "engine/backend/GlfwWindow.h"
#include "engine/backend/NullAudioDevice.h"
#include "tests/support/VirtualDisplay.h"

namespace {

const std::string kFirstFrame = "Window screen 540x960";

test_support::VirtualDisplay& Display() {
    static test_support::VirtualDisplay display;
    return display;
}

// Starts `argv` on the private display and reads its console until the first-frame line; the
// seconds that took, or a negative number when it never came.
double SecondsToFirstFrame(const char* const* argv, const std::string& config) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", Display().name().c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        dup2(fds[1], STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(fds[0]);
        execv(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    close(fds[1]);
    std::string seen;
    double seconds = -1;
    pollfd p{fds[0], POLLIN, 0};
    char buffer[4096];
    while (poll(&p, 1, 30000) > 0) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        seen.append(buffer, static_cast<size_t>(n));
        if (seen.find(kFirstFrame) != std::string::npos) {
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    kill(pid, SIGTERM);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return seconds;
}

void Measure(benchmark::State& state, const char* const* argv) {
    if (!Display().running()) {
        state.SkipWithError(Display().problem().c_str());
        return;
    }
    char folder[] = "/tmp/powerlane-bench-XXXXXX";
    const std::string config = mkdtemp(folder);
    for (auto _ : state) {
        const double seconds = SecondsToFirstFrame(argv, config);
        if (seconds < 0) {
            state.SkipWithError("no first frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::system(("rm -rf '" + config + "'").c_str());
}

void BM_StartToFirstFrame_EmptyWindow(benchmark::State& state) {
    const char* argv[] = {EMPTY_WINDOW_BINARY, nullptr};
    Measure(state, argv);
}
BENCHMARK(BM_StartToFirstFrame_EmptyWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_StartToFirstFrame_GameMap1(benchmark::State& state) {
    const char* argv[] = {POWERLANE_BINARY, "--scene", "2", "--seed", "1", nullptr};
    Measure(state, argv);
}
BENCHMARK(BM_StartToFirstFrame_GameMap1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_StartToFirstFrame_GameFirstScene(benchmark::State& state) {
    const char* argv[] = {POWERLANE_BINARY, nullptr};
    Measure(state, argv);
}
BENCHMARK(BM_StartToFirstFrame_GameFirstScene)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Whole frames as the window plays them (events, the game's step, drawing, presenting) with
// vsync off, after the map has settled.
void BM_WindowFrame_Map1(benchmark::State& state) {
    if (!Display().running()) {
        state.SkipWithError(Display().problem().c_str());
        return;
    }
    setenv("DISPLAY", Display().name().c_str(), 1);
    std::string error;
    auto window = engine::GlfwWindow::Open({.width = 540, .height = 960, .vsync = false}, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    powerlane::RunOptions options;
    options.scene = 2;
    options.seed = 1;
    options.content = POWERLANE_CONTENT_DIR;
    char folder[] = "/tmp/powerlane-bench-XXXXXX";
    options.prefs = std::string(mkdtemp(folder)) + "/preferences.json";
    engine::NullAudioDevice audio;
    const auto renderer = powerlane::MakeWindowRenderer(options.content, options.generated);
    powerlane::Session session(options, audio, *renderer);
    const auto frame = [&] {
        window->PollEvents(session.world().input());
        session.Frame(1.0f / 60.0f);
        window->Present();
    };
    for (int i = 0; i < 120; ++i) {
        frame();
    }
    for (auto _ : state) {
        frame();
    }
    std::system(("rm -rf '" + options.prefs->parent_path().string() + "'").c_str());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowFrame_Map1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
