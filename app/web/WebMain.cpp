// The browser's main: it sets the page up and returns; from then on the page's animation frames
// drive the session, one frame each, with no loop or thread of its own.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/CommandLine.h"
#include "app/Session.h"
#include "engine/Audio.h"
#include "engine/Console.h"
#include "engine/Content.h"
#include "engine/Platform.h"
#include "engine/Preferences.h"
#include "engine/Renderer.h"
#include "engine/World.h"
#include "engine/backend/OpenALAudioDevice.h"
#include "engine/backend/web/WebClearRenderer.h"
#include "engine/backend/web/WebPage.h"
#include "engine/backend/web/WebStorage.h"
#include "engine/backend/web/WebWindow.h"

namespace {

constexpr const char* kStorage = "/persist";
// A tab that comes back after a long while steps once, not through all it missed.
constexpr double kLongestStep = 0.1;

struct Game {
    std::unique_ptr<engine::WebWindow> window;
    std::unique_ptr<engine::AudioDevice> audio;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<powerlane::Session> session;
    double last = 0.0;
};

Game& TheGame() {
    static Game game;
    return game;
}

// The browser's console shows terminal colours too.
void WriteToPageConsole(const engine::ConsoleLine& raw) {
    const engine::ConsoleLine line{raw.level, engine::RichTextToAnsi(raw.text)};
    switch (line.level) {
        case engine::LogLevel::Error:
            // clang-format off
            EM_ASM({ console.error(UTF8ToString($0)); }, line.text.c_str());
            break;
        case engine::LogLevel::Warning:
            EM_ASM({ console.warn(UTF8ToString($0)); }, line.text.c_str());
            break;
        case engine::LogLevel::Information:
            EM_ASM({ console.log(UTF8ToString($0)); }, line.text.c_str());
            // clang-format on
            break;
    }
}

bool Start(Game& game) {
    game.window = engine::WebWindow::Open();
    if (!game.window) {
        return false;
    }
    game.audio = engine::OpenAudioOutput();
    game.renderer = std::make_unique<engine::WebClearRenderer>();
    engine::Preferences::SetWrittenListener(engine::WebStorage::Persist);
    engine::Platform::SetLinkOpener(engine::WebPage::OpenInNewTab);
    engine::WebPage::UnlockOnFirstGesture();

    powerlane::RunOptions options;
    options.content = POWERLANE_CONTENT_DIR;
    options.prefs = std::filesystem::path(kStorage) / "preferences.json";
    try {
        game.session = std::make_unique<powerlane::Session>(options, *game.audio, *game.renderer);
    } catch (const std::exception& e) {
        engine::Console::Error(e.what());
        return false;
    }
    game.session->world().input().SetTouchSimulation(true);
    game.last = game.window->Now();
    return true;
}

void Frame() {
    Game& game = TheGame();
    if (!game.session) {
        // The stored settings must be in before the session reads them.
        if (!engine::WebStorage::Ready()) {
            return;
        }
        if (!Start(game)) {
            emscripten_cancel_main_loop();
            return;
        }
        engine::WebPage::Loaded();
    }
    const double now = game.window->Now();
    const float dt = static_cast<float>(std::clamp(now - game.last, 0.0, kLongestStep));
    game.last = now;
    game.window->PollEvents(game.session->world().input());
    game.session->Frame(dt);
    game.window->Present();
}

}  // namespace

int main() {
    engine::Console::SetListener(WriteToPageConsole);
    engine::WebStorage::Mount(kStorage);
    // 0 frames per second: the browser's animation callback sets the pace.
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}
