#pragma once

#include <functional>
#include <ostream>

#include "app/CommandLine.h"
#include "app/RunSummary.h"

namespace powerlane {

// Exit codes of the program.
enum ExitCode {
    kExitOk = 0,
    kExitContentError = 1,
    kExitUsage = 2,
    kExitStepFailed = 3,
    kExitNoWindow = 4
};

int RunFromCommandLine(int argc, char** argv);
// Runs the scene at a fixed step for the options' game seconds; the console goes to `log`.
int RunHeadless(const RunOptions& options, std::ostream& out, std::ostream& log);
// Lists every error of the content folder's scenes and templates on `log`, a count on `out`;
// exits non-zero when there is any.
int CheckContent(const RunOptions& options, std::ostream& out, std::ostream& log);

// What every run shares around its session: the console's lines go to `log` (in colour on a
// terminal) while `body` runs, and bad content or a missing scene end it with their exit codes.
int RunGuarded(std::ostream& log, const std::function<int()>& body);
// The summary line on `out`, and the JSON file when the options ask for one.
int ReportSummary(const RunSummary& summary, const RunOptions& options, std::ostream& out,
                  std::ostream& log);

}  // namespace powerlane
