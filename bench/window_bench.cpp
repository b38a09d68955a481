// The desktop window: how long from process start until the first frame is on screen, beside an
// empty GL ES window program built the same way; frames per second of a map at the phone size;
// and what the whole program costs on screens that stand still beside ones that move, on a
// private X server (software GL, so a floor rather than what a GPU does).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// CPU seconds of the process, every thread (the GL driver's too).
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    double ticks = 0.0;
    for (int i = 1; i <= 15 && stat >> field; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

size_t LinesOf(const std::string& file) {
    std::ifstream in(file);
    size_t lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    return lines;
}

// The program on the private display for `seconds` after it has settled: cores it kept busy and
// the frames it drew (one line each in its input record). POWERLANE_BENCH_BINARY measures
// another build of the program, for a before and after.
void Idle(benchmark::State& state, std::vector<std::string> args) {
    if (!Display().running()) {
        state.SkipWithError(Display().problem().c_str());
        return;
    }
    const char* other = std::getenv("POWERLANE_BENCH_BINARY");
    const std::string binary = other && *other ? other : POWERLANE_BINARY;
    char folder[] = "/tmp/powerlane-bench-XXXXXX";
    const std::string config = mkdtemp(folder);
    const std::string record = config + "/run.rec";
    args.insert(args.begin(), {binary, "--record", record});
    constexpr double kSettle = 4.0;
    constexpr double kSeconds = 10.0;
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("DISPLAY", Display().name().c_str(), 1);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(kSettle));
        const double cpu0 = CpuSeconds(pid);
        const size_t frames0 = LinesOf(record);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
        const double cpu1 = CpuSeconds(pid);
        const size_t frames1 = LinesOf(record);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        state.SetIterationTime(wall);
        state.counters["cores"] = (cpu1 - cpu0) / wall;
        state.counters["fps"] = static_cast<double>(frames1 - frames0) / wall;
    }
    std::system(("rm -rf '" + config + "'").c_str());
}

void BM_WindowCost_StartScreen(benchmark::State& state) {
    Idle(state, {"--scene", "0", "--seed", "1"});
}
void BM_WindowCost_MapSelection(benchmark::State& state) {
    Idle(state, {"--scene", "1", "--seed", "1"});
}
void BM_WindowCost_Map1Paused(benchmark::State& state) {
    Idle(state, {"--scene", "2", "--seed", "1", "--press", "Escape@1"});
}
void BM_WindowCost_Map1Running(benchmark::State& state) {
    Idle(state, {"--scene", "2", "--seed", "1"});
}
BENCHMARK(BM_WindowCost_StartScreen)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WindowCost_MapSelection)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WindowCost_Map1Paused)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WindowCost_Map1Running)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
