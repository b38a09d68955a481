#pragma once

#include <ostream>

#include "app/CommandLine.h"

namespace powerlane {

// Exit codes of the program.
enum ExitCode { kExitOk = 0, kExitContentError = 1, kExitUsage = 2, kExitStepFailed = 3 };

int RunFromCommandLine(int argc, char** argv);
// Runs the scene at a fixed step for the options' game seconds; the console goes to `log`.
int RunHeadless(const RunOptions& options, std::ostream& out, std::ostream& log);

}  // namespace powerlane
