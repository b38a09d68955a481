#pragma once

#include "engine/Renderer.h"

namespace engine {

// Reads the current GL ES context's drawn frame (the back buffer, before it is presented) into
// `out`, rows from the top. False when the framebuffer has no pixels.
bool ReadDrawnFrame(FramePixels& out);

}  // namespace engine
