#pragma once

#include "engine/Color.h"
#include "engine/Renderer.h"

namespace engine {

// Fills the window with one colour and draws nothing else: the smallest GL ES renderer, for
// checking that a window opens, presents and can be read back.
class ClearRenderer final : public Renderer {
public:
    explicit ClearRenderer(Color colour = {0.08f, 0.09f, 0.12f, 1.0f}) : colour_(colour) {}

    void Render(World& world) override;
    RenderStats lastFrameStats() const override { return {.drawCalls = 1, .drawCallsAtMost = 1}; }
    bool ReadFrame(FramePixels& out) override;

private:
    Color colour_;
};

}  // namespace engine
