// Draws the selection's preview of every map from the map itself: the map runs for a few seconds
// with its own traffic, then one frame of the road without the screen's controls is written as
// Previews/Map<N>.png. Needs a display (the build runs it under a virtual one).
// Usage: make_previews CONTENT GENERATED

#include <filesystem>
#include <iostream>
#include <string>

#include "app/PngFile.h"
#include "app/Session.h"
#include "engine/Content.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "engine/World.h"
#include "engine/backend/GlesRenderer.h"
#include "engine/backend/GlfwWindow.h"
#include "engine/backend/NullAudioDevice.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr double kSeconds = 2.5;
constexpr int kFirstMap = 2;

// Steps the map without drawing it until the one frame that is kept.
class DrawOnRequest : public engine::Renderer {
public:
    explicit DrawOnRequest(engine::Renderer& real) : real_(real) {}
    void Render(engine::World& world) override {
        if (draw) {
            real_.Render(world);
        }
    }
    bool ReadFrame(engine::FramePixels& out) override { return real_.ReadFrame(out); }
    bool draw = false;

private:
    engine::Renderer& real_;
};

bool MakePreview(engine::GlfwWindow& window, engine::Renderer& renderer, int scene,
                 const std::filesystem::path& content, const std::filesystem::path& generated) {
    powerlane::RunOptions options;
    options.scene = scene;
    options.seed = 3;
    options.noAds = true;
    options.content = content;
    options.generated = generated;
    options.prefs = generated / "Previews" / ".prefs.json";
    engine::NullAudioDevice audio;
    DrawOnRequest drawing(renderer);
    powerlane::Session session(options, audio, drawing);
    while (session.world().time().time < kSeconds) {
        window.PollEvents(session.world().input());
        session.Frame(kStep);
    }
    for (const char* controls : {"Canvas", "Managers"}) {
        if (engine::Object* o = session.world().Find(controls)) {
            o->SetActive(false);
        }
    }
    drawing.draw = true;
    session.Frame(kStep);
    engine::FramePixels frame;
    const std::filesystem::path file =
        generated / "Previews" / ("Map" + std::to_string(scene - kFirstMap + 1) + ".png");
    if (!renderer.ReadFrame(frame) || !powerlane::WritePng(file, frame)) {
        std::cerr << "make_previews: could not write " << file << '\n';
        return false;
    }
    window.Present();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_previews CONTENT GENERATED\n";
        return 2;
    }
    const std::filesystem::path content = argv[1];
    const std::filesystem::path generated = argv[2];
    std::filesystem::create_directories(generated / "Previews");
    std::string error;
    auto window = engine::GlfwWindow::Open({.width = 640, .height = 360, .vsync = false}, error);
    if (!window) {
        std::cerr << "make_previews: " << error << '\n';
        return 1;
    }
    engine::GlesRenderer renderer(content, generated);
    const int scenes = engine::Content(content, generated).sceneCount();
    for (int scene = kFirstMap; scene < scenes; ++scene) {
        if (!MakePreview(*window, renderer, scene, content, generated)) {
            return 1;
        }
    }
    std::filesystem::remove(generated / "Previews" / ".prefs.json");
    return 0;
}
