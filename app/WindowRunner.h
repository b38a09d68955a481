#pragma once

#include <ostream>

#include "app/CommandLine.h"

namespace powerlane {

// Plays the options' scene in a desktop window until it is closed, at the real frame time; or,
// with --screenshot, steps fixed frames to the asked game second and writes that frame. The
// console goes to `log`, the summary to `out`.
int RunWindow(const RunOptions& options, std::ostream& out, std::ostream& log);

}  // namespace powerlane
