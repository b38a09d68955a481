#include "app/WindowRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <memory>
#include <thread>

#include <fmt/format.h>

#include "app/FramePacer.h"
#include "app/PngFile.h"
#include "app/Runner.h"
#include "app/Session.h"
#include "engine/Console.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/Renderer.h"
#include "engine/World.h"
#include "engine/backend/GlesRenderer.h"
#include "engine/backend/GlfwWindow.h"
#include "engine/backend/NullAudioDevice.h"
#include "engine/backend/OpenALAudioDevice.h"

namespace powerlane {
namespace {

constexpr float kFixedStep = 1.0f / 60.0f;

volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) {
    stopRequested = 1;
}

// Ctrl+C, a polite kill or the terminal going away closes the window as its close button does,
// so the settings are flushed and the summary written.
class StopSignals {
public:
    StopSignals() {
        stopRequested = 0;
        struct sigaction action = {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInterrupt_);
        sigaction(SIGTERM, &action, &oldTerminate_);
        sigaction(SIGHUP, &action, &oldHangUp_);
    }
    ~StopSignals() {
        sigaction(SIGINT, &oldInterrupt_, nullptr);
        sigaction(SIGTERM, &oldTerminate_, nullptr);
        sigaction(SIGHUP, &oldHangUp_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction oldInterrupt_ = {};
    struct sigaction oldTerminate_ = {};
    struct sigaction oldHangUp_ = {};
};

// Says on the console when the game's input model sees the window's focus or size change.
class WindowWatch {
public:
    void AfterFrame(const engine::Input& input) {
        if (input.focusLost()) {
            engine::Console::Information("Window lost focus");
        }
        if (input.focusGained()) {
            engine::Console::Information("Window has focus");
        }
        if (input.screenSize() != size_) {
            size_ = input.screenSize();
            engine::Console::Information(fmt::format(
                "Window screen {}x{}", static_cast<int>(size_.x), static_cast<int>(size_.y)));
        }
    }

private:
    engine::Vec2 size_{0.0f};
};

engine::WindowSettings SettingsFor(const RunOptions& options) {
    return {.width = options.windowWidth,
            .height = options.windowHeight,
            .fullscreen = options.fullscreen,
            // A screenshot run steps as fast as it can draw.
            .vsync = !options.screenshot};
}

// What a run owes at its end, however it ends: the rest of its record and its summary.
int EndRun(Session& session, const RunOptions& options, std::ostream& out, std::ostream& log) {
    // The console said so when the first write failed; the exit code says the record is short.
    if (!session.FinishRecord()) {
        log << fmt::format("error: --record could not write {}\n", options.record->string());
        return static_cast<int>(kExitUsage);
    }
    return ReportSummary(session.Summary(), options, out, log);
}

// Until the pacer's next frame is due. A moving picture sleeps out the rest of its display
// frame, since vsync is not honoured everywhere (a virtual display has none); a still one rests
// until input comes or its tenth of a second is over.
void WaitForFrame(engine::Window& window, const FramePacer& pacer, engine::Input& input) {
    const double wait = pacer.nextFrameAt() - window.Now();
    if (pacer.resting()) {
        window.WaitEvents(input, wait);
        return;
    }
    if (wait > 0.0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    window.PollEvents(input);
}

int Play(engine::GlfwWindow& window, Session& session, const engine::Renderer& renderer,
         const RunOptions& options, std::ostream& out, std::ostream& log) {
    StopSignals signals;
    WindowWatch watch;
    engine::Input& input = session.world().input();
    FramePacer pacer(window.refreshRate(), window.Now());
    // The display gone mid-run: nothing more is drawn, but the player's settings are kept.
    window.OnDisplayLost([&] {
        session.preferences().SetDeferred(false);
        EndRun(session, options, out, log);
        log << "error: the connection to the display was lost; the run ends here\n";
        out.flush();
        log.flush();
        return static_cast<int>(kExitNoWindow);
    });
    while (!window.closeRequested() && !stopRequested) {
        WaitForFrame(window, pacer, input);
        // A window destroyed under the game is seen in its events: nothing more is drawn to it.
        // (A close asked for by the player still plays the frame, with the input that came.)
        if (window.gone()) {
            break;
        }
        const double now = window.Now();
        session.Frame(static_cast<float>(pacer.StepAt(now)));
        window.Present();
        watch.AfterFrame(input);
        pacer.Drew(now, renderer.lastFrameStats().picture, input.changed());
    }
    window.OnDisplayLost(nullptr);
    return EndRun(session, options, out, log);
}

// Fixed frames, so second S shows the same frame on every run with the same seed; counted as
// frames, so a game that has stopped its time (an end screen) still gets there.
int Screenshot(engine::Window& window, Session& session, engine::Renderer& renderer,
               const RunOptions& options, std::ostream& log) {
    const double at = *options.screenshotAt;
    const auto frames = std::max<int64_t>(1, std::llround(at / kFixedStep));
    engine::FramePixels pixels;
    for (int64_t i = 0; i < frames; ++i) {
        if (window.closeRequested()) {
            log << fmt::format("error: the window was closed before game second {}\n", at);
            return kExitUsage;
        }
        window.PollEvents(session.world().input());
        // The picture is of the game being played: on a display without a window manager the
        // focus goes wherever the pointer happens to be, and losing it would pause the map.
        session.world().input().SetFocused(true);
        session.Frame(kFixedStep);
        if (i + 1 == frames && !renderer.ReadFrame(pixels)) {
            log << "error: --screenshot could not read the frame back\n";
            return kExitUsage;
        }
        window.Present();
    }
    if (!WritePng(*options.screenshot, pixels)) {
        log << fmt::format("error: --screenshot could not write {}\n",
                           options.screenshot->string());
        return kExitUsage;
    }
    return kExitOk;
}

// Only an open window's context knows what its driver draws into; a larger frame would draw
// wrong or not at all, so the run ends before its first frame (the window shows for a moment).
std::string FrameTooLarge(const engine::GlfwWindow& window, bool fullscreen) {
    const engine::Vec2 frame = window.framebufferSize();
    const float side = static_cast<float>(kLargestWindowSide);
    const engine::Vec2 largest{std::min(window.largestFramebuffer().x, side),
                               std::min(window.largestFramebuffer().y, side)};
    if (frame.x <= largest.x && frame.y <= largest.y) {
        return "";
    }
    return fmt::format(
        "the window's frame of {}x{} pixels is more than this GL driver draws ({}x{} at most); "
        "{}",
        frame.x, frame.y, largest.x, largest.y,
        fullscreen ? "play in a --window instead of --fullscreen" : "ask for a smaller --window");
}

}  // namespace

std::unique_ptr<engine::Renderer> MakeWindowRenderer(const std::filesystem::path& contentRoot,
                                                     const std::filesystem::path& generatedRoot) {
    return std::make_unique<engine::GlesRenderer>(contentRoot, generatedRoot);
}

int RunWindow(const RunOptions& options, std::ostream& out, std::ostream& log) {
    std::string error;
    std::unique_ptr<engine::GlfwWindow> window =
        engine::GlfwWindow::Open(SettingsFor(options), error);
    if (!window) {
        log << "powerlane: " << error << "; run `powerlane --headless` to play without a window\n";
        return kExitNoWindow;
    }
    if (const std::string tooLarge = FrameTooLarge(*window, options.fullscreen);
        !tooLarge.empty()) {
        log << "powerlane: " << tooLarge << "\n";
        return kExitUsage;
    }
    return RunGuarded(log, [&] {
        // A screenshot is a picture: it plays no sound while racing through its frames.
        std::unique_ptr<engine::AudioDevice> audio =
            options.screenshot ? std::make_unique<engine::NullAudioDevice>()
                               : engine::OpenAudioOutput();
        const std::unique_ptr<engine::Renderer> renderer =
            MakeWindowRenderer(options.content, options.generated);
        Session session(options, *audio, *renderer);
        if (options.screenshot) {
            return Screenshot(*window, session, *renderer, options, log);
        }
        return Play(*window, session, *renderer, options, out, log);
    });
}

}  // namespace powerlane
