#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/FileRead.h"

namespace powerlane {
namespace {

// An argument as the error line shows it: quoted, control characters escaped, cut to a length
// that keeps the line readable.
std::string Quoted(const std::string& arg) {
    std::string shown;
    for (const char c : arg) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            shown += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        } else {
            shown += c;
        }
        if (shown.size() > 80) {
            break;
        }
    }
    return "\"" + engine::Shorten(shown, 80) + "\"";
}

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool ParsePresses(const std::string& text, std::vector<ScheduledPress>& out) {
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t at = item.find('@');
        if (at == std::string::npos) {
            return false;
        }
        ScheduledPress press;
        press.key = engine::KeyFromName(item.substr(0, at));
        if (press.key == engine::Key::Unknown || !ParseNumber(item.substr(at + 1), press.at) ||
            !std::isfinite(press.at) || press.at < 0) {
            return false;
        }
        out.push_back(press);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return true;
}

// "540x960": both sides from 64 to 16384.
bool ParseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos || !ParseNumber(text.substr(0, x), width) ||
        !ParseNumber(text.substr(x + 1), height)) {
        return false;
    }
    constexpr int kSmallest = 64;
    constexpr int kLargest = 16384;
    return width >= kSmallest && height >= kSmallest && width <= kLargest && height <= kLargest;
}

// A year of game time is more than any run needs and keeps the frame count sound.
// The time follows the last @, so a path may hold one.
bool ParseClick(const std::string& text, std::vector<ScheduledClick>& out) {
    const size_t at = text.rfind('@');
    if (at == std::string::npos || at == 0) {
        return false;
    }
    ScheduledClick click{text.substr(0, at), 0.0};
    if (!ParseNumber(text.substr(at + 1), click.at) || !std::isfinite(click.at) || click.at < 0) {
        return false;
    }
    out.push_back(std::move(click));
    return true;
}

bool ParseGameSeconds(const std::string& text, double& out) {
    constexpr double kMaxSeconds = 365.0 * 24 * 3600;
    return ParseNumber(text, out) && std::isfinite(out) && out >= 0 && out <= kMaxSeconds;
}

// Flags that only make sense together, or not together.
std::string CheckCombination(const RunOptions& o) {
    if (o.screenshot && !o.screenshotAt) {
        return "--screenshot needs --at S, the game second to take it at";
    }
    if (o.screenshotAt && !o.screenshot) {
        return "--at needs --screenshot FILE";
    }
    if (o.screenshot && o.headless) {
        return "--screenshot draws in the window; drop --headless";
    }
    // A replay's input is the record's own: nothing else may drive it.
    if (o.replay &&
        (o.autopilot || !o.presses.empty() || !o.clicks.empty() || o.record || o.screenshot)) {
        return "--replay plays the record's own input headless; it takes no --autopilot, --press, "
               "--click, --record or --screenshot";
    }
    return "";
}

}  // namespace

std::string UsageText() {
    return "Usage: powerlane [options]\n"
           "\n"
           "Powerlane, an arcade driving game. Without options it opens the game's window.\n"
           "\n"
           "Options:\n"
           "  --headless        run frames without a window, input or sound\n"
           "  --scene N         build index of the scene to open (default 0)\n"
           "  --window WxH      window size in screen units (default 540x960)\n"
           "  --fullscreen      fill the primary screen\n"
           "  --screenshot FILE write a PNG of the window's frame at game second S (with --at),\n"
           "                    stepping fixed 1/60 s frames, then exit\n"
           "  --at S            when to take the screenshot, as frames of 1/60 s, like --seconds\n"
           "  --seconds S       how long to run headless, as frames of 1/60 s (default 10, so\n"
           "                    600 frames); game time falls behind while the game slows it\n"
           "  --seed K          seed of the random source (default: from the clock)\n"
           "  --content DIR     content folder to load instead of the game's own\n"
           "  --generated DIR   folder of the files the build made (sounds, ...), searched\n"
           "                    after the content folder (default: the build's own)\n"
           "  --prefs FILE      preference file instead of the default one\n"
           "  --press KEY@S     press KEY (N, U, Left, Space, ...) at game second S; repeatable,\n"
           "                    or several separated by commas\n"
           "  --click PATH@S    click the widget at PATH (Canvas/PauseButton) at second S of\n"
           "                    the run's clock, which runs on while the game is paused;\n"
           "                    repeatable\n"
           "  --no-ads          serve no advertisements (so no continue after a lost run)\n"
           "  --autopilot       a bot plays the headless run, with the joystick and key U\n"
           "  --autopilot-profile NAME\n"
           "                    how the bot plays: expert (the default), human (reacts after a\n"
           "                    quarter second and looks less far ahead) or never-merge\n"
           "  --summary-json FILE\n"
           "                    also write the end-of-run summary to FILE as a JSON object\n"
           "  --record FILE     write every input the run receives, with its seed and scene,\n"
           "                    to FILE\n"
           "  --replay FILE     run a recorded game headless with the record's scene, seed,\n"
           "                    steps and input (in place of --scene, --seed and --seconds)\n"
           "  -h, --help        print this text and exit\n"
           "  --version         print the version and exit\n"
           "\n"
           "Exit codes: 0 done, 1 bad content, 2 a bad command line, 3 the run finished but a\n"
           "step of the game's code failed (its error is on the console), 4 no window.\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    RunOptions& o = result.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                result.error = fmt::format("{} needs {}", flag, what);
                return nullptr;
            }
            return &args[++i];
        };
        if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--no-ads") {
            o.noAds = true;
        } else if (flag == "--autopilot") {
            o.autopilot = true;
        } else if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--version") {
            o.version = true;
        } else if (flag == "--scene") {
            const std::string* v = value("a build index");
            if (!v) return result;
            if (!ParseNumber(*v, o.scene) || o.scene < 0) {
                result.error =
                    fmt::format("--scene needs a build index (0 or more), not {}", Quoted(*v));
                return result;
            }
        } else if (flag == "--seconds") {
            const std::string* v = value("a number of seconds");
            if (!v) return result;
            if (!ParseGameSeconds(*v, o.seconds)) {
                result.error = fmt::format(
                    "--seconds needs a number of seconds from 0 to a year, not {}", Quoted(*v));
                return result;
            }
        } else if (flag == "--seed") {
            const std::string* v = value("a whole number");
            if (!v) return result;
            uint64_t seed = 0;
            if (!ParseNumber(*v, seed)) {
                result.error =
                    fmt::format("--seed needs a whole number (0 or more), not {}", Quoted(*v));
                return result;
            }
            o.seed = seed;
        } else if (flag == "--content") {
            const std::string* v = value("a folder");
            if (!v) return result;
            o.content = *v;
        } else if (flag == "--generated") {
            const std::string* v = value("a folder");
            if (!v) return result;
            o.generated = *v;
        } else if (flag == "--press") {
            const std::string* v = value("KEY@SECONDS");
            if (!v) return result;
            if (!ParsePresses(*v, o.presses)) {
                result.error =
                    fmt::format("--press needs KEY@SECONDS, e.g. N@30, not {}", Quoted(*v));
                return result;
            }
        } else if (flag == "--click") {
            const std::string* v = value("PATH@SECONDS");
            if (!v) return result;
            if (!ParseClick(*v, o.clicks)) {
                result.error = fmt::format(
                    "--click needs PATH@SECONDS, e.g. Canvas/PauseButton@3, not {}", Quoted(*v));
                return result;
            }
        } else if (flag == "--prefs") {
            const std::string* v = value("a file");
            if (!v) return result;
            o.prefs = *v;
        } else if (flag == "--autopilot-profile") {
            const std::string* v = value("a profile name");
            if (!v) return result;
            const auto profile = AutopilotProfile::Named(*v);
            if (!profile) {
                result.error = fmt::format(
                    "--autopilot-profile needs expert, human or never-merge, not {}", Quoted(*v));
                return result;
            }
            o.autopilot = true;
            o.autopilotProfile = *profile;
        } else if (flag == "--record" || flag == "--replay") {
            const std::string* v = value("a file");
            if (!v) return result;
            (flag == "--record" ? o.record : o.replay) = *v;
        } else if (flag == "--summary-json") {
            const std::string* v = value("a file");
            if (!v) return result;
            o.summaryJson = *v;
        } else if (flag == "--fullscreen") {
            o.fullscreen = true;
        } else if (flag == "--window") {
            const std::string* v = value("WIDTHxHEIGHT");
            if (!v) return result;
            if (!ParseSize(*v, o.windowWidth, o.windowHeight)) {
                result.error = fmt::format(
                    "--window needs WIDTHxHEIGHT, each from 64 to 16384, e.g. 540x960, not {}",
                    Quoted(*v));
                return result;
            }
        } else if (flag == "--screenshot") {
            const std::string* v = value("a file");
            if (!v) return result;
            o.screenshot = *v;
        } else if (flag == "--at") {
            const std::string* v = value("a game second");
            if (!v) return result;
            double at = 0.0;
            if (!ParseGameSeconds(*v, at)) {
                result.error =
                    fmt::format("--at needs a game second from 0 to a year, not {}", Quoted(*v));
                return result;
            }
            o.screenshotAt = at;
        } else {
            result.error = fmt::format("unknown option {} (see --help)", Quoted(flag));
            return result;
        }
    }
    result.error = CheckCombination(o);
    return result;
}

}  // namespace powerlane
