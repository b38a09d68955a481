#pragma once

#include <filesystem>
#include <memory>
#include <ostream>

#include "app/CommandLine.h"

namespace engine {
class Renderer;
}

namespace powerlane {

// The renderer the window draws with; its GL ES context must be current.
std::unique_ptr<engine::Renderer> MakeWindowRenderer(const std::filesystem::path& contentRoot,
                                                     const std::filesystem::path& generatedRoot);

// Plays the options' scene in a desktop window until it is closed, at the real frame time; or,
// with --screenshot, steps fixed frames to the asked game second and writes that frame. The
// console goes to `log`, the summary to `out`.
int RunWindow(const RunOptions& options, std::ostream& out, std::ostream& log);

}  // namespace powerlane
