#pragma once

#include <filesystem>
#include <optional>

#include "app/CommandLine.h"

namespace powerlane {

// The folder of the running program itself, none when the system cannot say.
std::optional<std::filesystem::path> ProgramFolder();

// Fills in the content and generated folders the command line left open. An installed program
// finds them beside itself (<prefix>/share/powerlane/ for <prefix>/bin/powerlane); a program run
// from its build tree uses the source's content and the build's generated folder.
void ResolveDataFolders(RunOptions& options,
                        const std::optional<std::filesystem::path>& programFolder);

}  // namespace powerlane
