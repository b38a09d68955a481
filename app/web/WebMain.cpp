// The browser's main: it sets the page up and returns; from then on the page's animation frames
// drive the session, one frame each, with no loop or thread of its own.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/FramePacer.h"
#include "app/RunSummary.h"
#include "app/Session.h"
#include "audio/SoundManager.h"
#include "engine/Audio.h"
#include "engine/Console.h"
#include "engine/Content.h"
#include "engine/Feedback.h"
#include "engine/Object.h"
#include "engine/Platform.h"
#include "engine/Preferences.h"
#include "engine/Renderer.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/backend/GlesRenderer.h"
#include "engine/backend/LateAudioDevice.h"
#include "engine/backend/OpenALAudioDevice.h"
#include "engine/backend/SceneScaler.h"
#include "engine/backend/web/WebPage.h"
#include "engine/backend/web/WebStorage.h"
#include "engine/backend/web/WebWindow.h"
#include "game/GameTypes.h"
#include "run/GameManager.h"

namespace {

constexpr const char* kStorage = "/persist";

// What the page's tests read back: the input as the last frame saw it.
struct Watch {
    int64_t frames = 0;
    int mostTouches = 0;
    int presses = 0;  // touches seen in their Began phase
    std::vector<int> pressIds;
};

struct Game {
    Watch watch;
    std::unique_ptr<engine::WebWindow> window;
    std::unique_ptr<engine::LateAudioDevice> audio;
    std::unique_ptr<engine::GlesRenderer> renderer;
    engine::SceneScaler scaler;
    std::unique_ptr<powerlane::Session> session;
    // Paces the frames; a tab that comes back after a long while steps once, not through all
    // it missed.
    std::optional<powerlane::FramePacer> pacer;
    double lastFrame = 0.0;   // when the last drawn frame began
    double firstFrame = 0.0;  // when the first began
    int playing = -1;         // what the page was last told: bit 0 a map is open, bit 1 it runs
};

Game& TheGame() {
    static Game game;
    return game;
}

// The page's own calls change what the next frame shows without any input.
void Wake(Game& game) {
    if (game.pacer) {
        game.pacer->Wake(game.window->Now());
    }
}

// clang-format off
EM_JS(void, PageLog, (int level, const char* text), {
    const line = UTF8ToString(text);
    if (level === 2) console.error(line);
    else if (level === 1) console.warn(line);
    else console.log(line);
});
// clang-format on

// The browser's console shows terminal colours too.
void WriteToPageConsole(const engine::ConsoleLine& line) {
    const int level = line.level == engine::LogLevel::Error     ? 2
                      : line.level == engine::LogLevel::Warning ? 1
                                                                : 0;
    PageLog(level, engine::RichTextToAnsi(line.text).c_str());
}

constexpr const char* kContent = POWERLANE_CONTENT_DIR;
constexpr const char* kGenerated = POWERLANE_GENERATED_DIR;

// The window and the renderer need neither the stored settings nor the content (the font is
// read once it is in): they are made, and the shader programs handed to the browser, as soon as
// the module is in, while the content still downloads. The sound output opens after the first
// frame: the browser's audio takes long to set up and is silent until the player's first tap in
// any case.
bool OpenDisplay(Game& game) {
    game.window = engine::WebWindow::Open();
    if (!game.window) {
        engine::WebPage::Failed("The game could not start: this browser has no WebGL 2.");
        return false;
    }
    game.audio = std::make_unique<engine::LateAudioDevice>(&engine::OpenAudioOutput);
    try {
        game.renderer = std::make_unique<engine::GlesRenderer>(kContent, kGenerated,
                                                               engine::GlesRenderer::FontLater{});
    } catch (const std::exception& e) {
        engine::Console::Error(e.what());
        engine::WebPage::Failed(std::string("The game could not start: ") + e.what());
        return false;
    }
    return true;
}

// The sound output opens a moment after the first frame, or at the player's first input: its
// set-up holds the page for a tenth of a second, which would keep the first frame from showing
// at once, and nothing is heard before the first tap in any case.
constexpr double kAudioAfterFirstFrame = 0.5;  // seconds

bool Start(Game& game) {
    engine::Preferences::SetWrittenListener(engine::WebStorage::Persist);
    engine::Platform::SetLinkOpener(engine::WebPage::OpenInNewTab);
    engine::Platform::SetVibrator(engine::WebPage::Vibrate);
    engine::WebPage::UnlockOnFirstGesture();
    // The first track is decoded as the output opens, not in the first frames.
    SoundManager::SetPlaylistDelay(static_cast<float>(kAudioAfterFirstFrame));

    powerlane::RunOptions options;
    options.content = kContent;
    options.generated = kGenerated;
    options.readAllScenes = false;
    options.prefs = std::filesystem::path(kStorage) / "preferences.json";
    try {
        game.renderer->ReadFont();
        game.session = std::make_unique<powerlane::Session>(options, *game.audio, *game.renderer);
    } catch (const std::exception& e) {
        engine::Console::Error(e.what());
        engine::WebPage::Failed(std::string("The game could not start: ") + e.what());
        return false;
    }
    engine::WebStorage::SetChangedListener([&game] {
        if (game.session) {
            game.session->preferences().Refresh();
            Wake(game);
        }
    });
    game.session->world().input().SetTouchSimulation(true);
    game.pacer.emplace(game.window->refreshRate(), game.window->Now());
    return true;
}

void Observe(Game& game) {
    const engine::Input& input = game.session->world().input();
    Watch& watch = game.watch;
    ++watch.frames;
    watch.mostTouches = std::max(watch.mostTouches, input.touchCount());
    for (const engine::Touch& touch : input.touches()) {
        if (touch.phase == engine::TouchPhase::Began) {
            ++watch.presses;
            watch.pressIds.push_back(touch.id);
        }
    }
}

// A map runs while its run is on, game time goes and the page has the player's eye.
void TellPage(Game& game) {
    engine::World& world = game.session->world();
    const GameManager* run = GameManager::Instance();
    const bool inMap = run != nullptr;
    const bool running = inMap && run->CurrentGameState() == GameState::On &&
                         world.time().timeScale > 0.0f && world.input().focused();
    const int playing = (inMap ? 1 : 0) | (running ? 2 : 0);
    if (playing != game.playing) {
        game.playing = playing;
        engine::WebPage::Playing(inMap, running);
    }
}

void OpenAudioWhenDue(Game& game, double now) {
    if (!game.audio->opened() && game.watch.frames > 0 &&
        (now - game.firstFrame >= kAudioAfterFirstFrame || game.window->inputWaiting())) {
        game.audio->Open();
    }
}

void Frame() {
    Game& game = TheGame();
    if (!game.session) {
        // The stored settings and the content must be in before the session reads them; the
        // game's types need neither, and are registered meanwhile.
        if (!engine::WebStorage::Ready() || !engine::WebPage::ContentIn()) {
            powerlane::RegisterGameTypes();
            return;
        }
        if (!Start(game)) {
            emscripten_cancel_main_loop();
            return;
        }
    }
    // A still picture is drawn ten times a second, and at once when input comes.
    const double now = game.window->Now();
    OpenAudioWhenDue(game, now);
    if (!game.pacer->Due(now, game.window->inputWaiting())) {
        return;
    }
    // The page's own pace sets how finely the scene is drawn; the widgets stay sharp. A resting
    // screen's frames are spaced on purpose and say nothing of how fast the page draws.
    if (!game.pacer->resting()) {
        game.renderer->SetSceneScale(game.scaler.Next(now - game.lastFrame));
    }
    game.lastFrame = now;
    engine::Input& input = game.session->world().input();
    game.window->PollEvents(input);
    try {
        game.session->Frame(static_cast<float>(game.pacer->StepAt(now)));
    } catch (const std::exception& e) {
        // A shader program the browser would not take is found at its first use.
        engine::Console::Error(e.what());
        engine::WebPage::Failed(std::string("The game stopped: ") + e.what());
        emscripten_cancel_main_loop();
        return;
    }
    game.window->Present();
    game.pacer->Drew(now, game.renderer->lastFrameStats().picture, input.changed());
    Observe(game);
    TellPage(game);
    // The loading screen goes in the same picture as the game's first frame comes.
    if (game.watch.frames == 1) {
        game.firstFrame = now;
        engine::WebPage::Loaded();
    }
}

}  // namespace

// For the page's tests: one JSON object of what the game sees.
extern "C" EMSCRIPTEN_KEEPALIVE const char* powerlane_state() {
    static std::string text;
    const Game& game = TheGame();
    if (!game.session) {
        return "{}";
    }
    engine::World& world = game.session->world();
    const engine::Input& input = world.input();
    nlohmann::json state = {{"frames", game.watch.frames},
                            {"scene", world.activeSceneBuildIndex()},
                            {"focused", input.focused()},
                            {"touches", input.touchCount()},
                            {"mostTouches", game.watch.mostTouches},
                            {"presses", game.watch.presses},
                            {"pressIds", game.watch.pressIds},
                            {"screen", {input.screenSize().x, input.screenSize().y}},
                            {"tilt", input.acceleration().has_value()},
                            {"sceneScale", game.renderer->sceneScale()},
                            {"run", powerlane::SummaryJson(game.session->Summary())}};
    if (const engine::Object* player = world.Find("Player")) {
        state["playerX"] = player->position().x;
    }
    std::vector<engine::FeedbackPlayer*> feedbacks;
    world.FindObjectsOfType(feedbacks);
    state["flashing"] = std::any_of(feedbacks.begin(), feedbacks.end(),
                                    [](const engine::FeedbackPlayer* f) { return f->isPlaying(); });
    text = state.dump();
    return text.c_str();
}

// For the page's tests: where a widget is (screen pixels from the bottom left) and whether it
// shows; for the joystick also whether a finger holds it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* powerlane_widget(const char* path) {
    static std::string text;
    const Game& game = TheGame();
    const engine::Object* object = game.session ? game.session->world().Find(path) : nullptr;
    const engine::Widget* widget = object ? object->Get<engine::Widget>() : nullptr;
    if (!widget) {
        return "{}";
    }
    const engine::ScreenRect rect = widget->Rect();
    nlohmann::json state = {{"shown", object->activeInHierarchy()},
                            {"min", {rect.min.x, rect.min.y}},
                            {"max", {rect.max.x, rect.max.y}}};
    if (const auto* dropdown = object->Get<engine::Dropdown>(); dropdown && dropdown->expanded()) {
        for (int i = 0; i < static_cast<int>(dropdown->options.size()); ++i) {
            const engine::ScreenRect option = dropdown->OptionRect(i);
            state["options"].push_back({option.min.x, option.min.y, option.max.x, option.max.y});
        }
    }
    if (const auto* joystick = object->Get<engine::FollowerJoystick>()) {
        state["held"] = joystick->held();
        state["deflection"] = {joystick->deflection().x, joystick->deflection().y};
    }
    text = state.dump();
    return text.c_str();
}

// For the page's benchmark: a scene by build index, as the game's own buttons load it.
extern "C" EMSCRIPTEN_KEEPALIVE void powerlane_load_scene(int buildIndex) {
    Game& game = TheGame();
    if (game.session && buildIndex >= 0 && buildIndex < game.session->world().sceneCount()) {
        game.session->world().LoadScene(buildIndex);
        Wake(game);
    }
}

// For the page's tests: a stored setting, as the settings panel stores it.
extern "C" EMSCRIPTEN_KEEPALIVE void powerlane_set_preference(const char* key, int value) {
    Game& game = TheGame();
    if (game.session && key) {
        game.session->world().preferences().SetInt(key, value);
        Wake(game);
    }
}

// For the page's tests: a car of the player's own level put on the player's car, which merges
// with it on the next frame as one met on the road does.
extern "C" EMSCRIPTEN_KEEPALIVE void powerlane_merge() {
    Game& game = TheGame();
    GameManager* run = game.session ? GameManager::Instance() : nullptr;
    engine::Object* player = game.session ? game.session->world().Find("Player") : nullptr;
    if (!run || !player) {
        return;
    }
    engine::World& world = game.session->world();
    const std::string car = "Prefabs/Cars/Car" + std::to_string(2 << run->CurrentLevel());
    world.Instantiate(world.content().GetTemplate(car), player->position(),
                      engine::IdentityRotation());
    Wake(game);
}

int main() {
    engine::Console::SetListener(WriteToPageConsole);
    engine::WebStorage::Mount(kStorage);
    if (!OpenDisplay(TheGame())) {
        return 1;
    }
    // 0 frames per second: the browser's animation callback sets the pace.
    emscripten_set_main_loop(Frame, 0, false);
    // The page read the stored settings while the files came in: the first frame need not wait
    // for the browser's next animation frame.
    if (engine::WebStorage::Ready() && engine::WebPage::ContentIn()) {
        Frame();
    }
    return 0;
}
