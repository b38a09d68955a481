#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "engine/Input.h"

namespace powerlane {

// A key press scheduled at a game second (--press N@30).
struct ScheduledPress {
    engine::Key key = engine::Key::Unknown;
    double at = 0.0;
};

struct RunOptions {
    bool headless = false;
    int scene = 0;
    double seconds = 10.0;
    std::optional<uint64_t> seed;
    std::filesystem::path content;
    // Files the build made (clips and the like), searched after `content`.
    std::filesystem::path generated;
    std::optional<std::filesystem::path> prefs;
    std::vector<ScheduledPress> presses;
    bool noAds = false;
    bool autopilot = false;
    AutopilotProfile autopilotProfile;
    std::optional<std::filesystem::path> summaryJson;
    // Every input the run receives goes to this file; a replay feeds one back in their place.
    std::optional<std::filesystem::path> record;
    std::optional<std::filesystem::path> replay;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    RunOptions options;
    std::string error;  // one line saying what is wrong; empty when the command line is sound
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace powerlane
