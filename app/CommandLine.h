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

// A click on the widget at a path of the scene ("Canvas/PauseButton") at second S of the run's
// own clock, which goes on while the game is paused (--click Canvas/PauseButton@3).
struct ScheduledClick {
    std::string path;
    double at = 0.0;
};

// A window past 8192 on a side is past what common GL drivers draw into, and a screenshot of
// 16384x16384 alone takes gigabytes. A driver may draw less, which only the window can tell.
inline constexpr int kLargestWindowSide = 8192;

struct RunOptions {
    bool headless = false;
    int scene = 0;
    double seconds = 10.0;
    std::optional<uint64_t> seed;
    std::filesystem::path content;
    // Files the build made (clips and the like), searched after `content`.
    std::filesystem::path generated;
    // Every scene read and checked before the first frame, so bad content shows at once; the
    // page reads each scene only when it opens, to draw its first frame sooner.
    bool readAllScenes = true;
    std::optional<std::filesystem::path> prefs;
    std::vector<ScheduledPress> presses;
    std::vector<ScheduledClick> clicks;
    bool noAds = false;
    bool autopilot = false;
    AutopilotProfile autopilotProfile;
    std::optional<std::filesystem::path> summaryJson;
    // Every input the run receives goes to this file; a replay feeds one back in their place.
    std::optional<std::filesystem::path> record;
    std::optional<std::filesystem::path> replay;
    // Replays a record even when it was made by another game version or with other content.
    bool replayAnyway = false;
    // The window: its size in screen units (portrait, a phone's shape) or the whole screen.
    int windowWidth = 540;
    int windowHeight = 960;
    bool fullscreen = false;
    // Write a PNG of the frame at game second `screenshotAt`, stepping fixed frames, then exit.
    std::optional<std::filesystem::path> screenshot;
    std::optional<double> screenshotAt;
    bool checkContent = false;  // list the content's errors instead of running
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
