#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace powerlane {
namespace {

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

}  // namespace

std::string UsageText() {
    return "Usage: powerlane [options]\n"
           "\n"
           "Powerlane, an arcade driving game. Without options it starts the game.\n"
           "\n"
           "Options:\n"
           "  --headless        run frames without a window, input or sound\n"
           "  --scene N         build index of the scene to run (default 0)\n"
           "  --seconds S       game seconds to run headless (default 10)\n"
           "  --seed K          seed of the random source (default: from the clock)\n"
           "  --content DIR     content folder to load instead of the game's own\n"
           "  --generated DIR   folder of the files the build made (sounds, ...), searched\n"
           "                    after the content folder (default: the build's own)\n"
           "  --prefs FILE      preference file instead of the default one\n"
           "  --press KEY@S     press KEY (N, U, Left, Space, ...) at game second S; repeatable,\n"
           "                    or several separated by commas\n"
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
           "  --version         print the version and exit\n";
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
                    fmt::format("--scene needs a build index (0 or more), not \"{}\"", *v);
                return result;
            }
        } else if (flag == "--seconds") {
            const std::string* v = value("a number of seconds");
            if (!v) return result;
            // A year of game time is more than any run needs and keeps the frame count sound.
            constexpr double kMaxSeconds = 365.0 * 24 * 3600;
            if (!ParseNumber(*v, o.seconds) || !std::isfinite(o.seconds) || o.seconds < 0 ||
                o.seconds > kMaxSeconds) {
                result.error = fmt::format(
                    "--seconds needs a number of seconds from 0 to a year, not \"{}\"", *v);
                return result;
            }
        } else if (flag == "--seed") {
            const std::string* v = value("a whole number");
            if (!v) return result;
            uint64_t seed = 0;
            if (!ParseNumber(*v, seed)) {
                result.error =
                    fmt::format("--seed needs a whole number (0 or more), not \"{}\"", *v);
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
                result.error = fmt::format("--press needs KEY@SECONDS, e.g. N@30, not \"{}\"", *v);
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
                    "--autopilot-profile needs expert, human or never-merge, not \"{}\"", *v);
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
        } else {
            result.error = fmt::format("unknown option \"{}\" (see --help)", flag);
            return result;
        }
    }
    // A replay's input is the record's own: nothing else may drive it.
    if (o.replay && (o.autopilot || !o.presses.empty() || o.record)) {
        result.error =
            "--replay plays the record's own input; it takes no --autopilot, --press "
            "or --record";
    }
    return result;
}

}  // namespace powerlane
