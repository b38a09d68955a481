#pragma once

#include "engine/Renderer.h"

namespace engine {

// Fills the canvas with one colour: a page that draws before a scene renderer is there.
class WebClearRenderer final : public Renderer {
public:
    void Render(World& world) override;
};

}  // namespace engine
