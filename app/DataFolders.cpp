/*
 * Settles where the game's data is read from. ProgramFolder asks the system where the program
 * lies, and ResolveDataFolders fills only the folders the options left empty: from beside the
 * program when a build list is found there, else from the paths compiled in.
 */
#include "app/DataFolders.h"

#include <system_error>

namespace powerlane {
namespace {

namespace fs = std::filesystem;

#ifndef POWERLANE_INSTALLED_DATA
#define POWERLANE_INSTALLED_DATA "../share/powerlane"
#endif

bool HasBuildList(const fs::path& content) {
    // With an error code a missing or unreadable folder counts as false instead of throwing.
    std::error_code ignored;
    return fs::is_regular_file(content / "build.json", ignored);
}

}  // namespace

std::optional<fs::path> ProgramFolder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error || self.empty()) {
        return std::nullopt;
    }
    return self.parent_path();
}

void ResolveDataFolders(RunOptions& options, const std::optional<fs::path>& programFolder) {
    const bool defaultContent = options.content.empty();
    if (programFolder) {
        const fs::path installed = (*programFolder / POWERLANE_INSTALLED_DATA).lexically_normal();
        // Tested even when the content folder was given, because it also decides where the
        // generated folder comes from.
        if (HasBuildList(installed / "content")) {
            if (defaultContent) {
                options.content = installed / "content";
            }
            if (options.generated.empty()) {
                options.generated = installed / "generated";
            }
            return;
        }
    }
    if (defaultContent) {
        options.content = POWERLANE_CONTENT_DIR;
    }
    // The build's generated folder, also for another content folder: its clips are the same.
    if (options.generated.empty()) {
        options.generated = POWERLANE_GENERATED_DIR;
    }
}

}  // namespace powerlane
