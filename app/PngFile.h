#pragma once

#include <filesystem>

#include "engine/Renderer.h"

namespace powerlane {

// Writes the frame as a PNG, whole or not at all: a failed write leaves no file behind.
bool WritePng(const std::filesystem::path& path, const engine::FramePixels& frame);

}  // namespace powerlane
