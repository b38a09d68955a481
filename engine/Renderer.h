#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class World;

// What one frame cost the graphics backend.
struct RenderStats {
    int drawCalls = 0;
    // The draws the frame could have needed: one per batch the renderer has, whether or not
    // anything was in it. Issued draws skip the empty ones, so they vary with what happens to be
    // on screen; this does not vary with how much is.
    int drawCallsAtMost = 0;
    int64_t bytesUploaded = 0;
    int instances = 0;
    // The renderer's own CPU time in the frame: gathering what to draw and laying out the UI,
    // not the graphics driver's work behind the draw calls.
    double prepareMicros = 0.0;
    // A digest of everything the frame drew: frames with the same one show the same picture,
    // so a loop can tell a screen that stands still. 0 where the backend draws nothing.
    uint64_t picture = 0;
};

// A picture of the last frame: RGBA8 rows from the top.
struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Draws a world's frame: the scene through its main camera, then the widgets in screen space.
// A backend provides these few calls; the game never sees the graphics API behind them.
class Renderer {
public:
    Renderer() = default;
    virtual ~Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Called by the frame loop once per frame, after the per-frame steps and physics.
    virtual void Render(World& world) = 0;
    virtual RenderStats lastFrameStats() const { return {}; }
    // False when the backend has no pixels to give (the null renderer).
    virtual bool ReadFrame(FramePixels& out) {
        (void)out;
        return false;
    }
};

// Draws nothing: headless runs and tests.
class NullRenderer final : public Renderer {
public:
    void Render(World& world) override { (void)world; }
};

}  // namespace engine
