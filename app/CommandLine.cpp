/*
 * Turns the program's arguments into RunOptions, or into one line saying why they are refused.
 * ParseCommandLine walks the arguments from left to right, finds each option in the table built by
 * Flags() (--check-content is read apart from it) and lets the entry's apply function write into
 * the options. An apply function returns an empty string on success and the error line otherwise,
 * and the first error ends the walk. Rules between flags wait for CheckCombination after the last
 * argument, so flags may come in any order. UsageText is separate text, so a new flag has to be
 * added there as well.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>

#include <fmt/format.h>

#include "engine/FileRead.h"

namespace powerlane {
namespace {

// An argument as the error line shows it: quoted, control characters escaped, cut to a length
// that keeps the line readable.
std::string Quoted(const std::string& arg) {
    std::string shown;
    for (const char c : arg) {
        // The cast matters where char is signed: a byte from 0x80 up would be negative there,
        // count as below 0x20, and turn UTF-8 text into escapes.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            // A newline becomes the four characters \x0a, so the error stays on one line.
            shown += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        } else {
            shown += c;
        }
        // Tested after the append, so a long argument leaves 81 to 84 bytes here: more than the
        // limit of 80 given to Shorten, and never a copy of the whole argument.
        if (shown.size() > 80) {
            break;
        }
    }
    return "\"" + engine::Shorten(shown, 80) + "\"";
}

// Accepts the text only when all of it is one number that fits T: "12x", "", " 12" and "+12" are
// refused. For "12x" the 12 has already been written to out, so out means nothing after a false.
// For a double, from_chars also reads "inf" and "nan", which is why the callers test isfinite.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool ParsePresses(const std::string& text, std::vector<ScheduledPress>& out) {
    size_t start = 0;
    // The bound includes text.size() so that an empty text, or the empty item after a closing
    // comma as in "N@30,", is still looked at and refused for its lack of an @. With < both would
    // pass.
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
        // isfinite is needed beside the sign test, because nan < 0 is false and would let a press
        // through with no usable time.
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

constexpr int kSmallestSide = 64;
constexpr int kLargestSide = kLargestWindowSide;

// "540x960": both sides from 64 to 8192.
bool ParseSize(const std::string& text, int& width, int& height) {
    // The split is at the first x, so "540x960x2" leaves "960x2" as the height, which ParseNumber
    // refuses.
    const size_t x = text.find('x');
    if (x == std::string::npos || !ParseNumber(text.substr(0, x), width) ||
        !ParseNumber(text.substr(x + 1), height)) {
        return false;
    }
    // The range is tested after both numbers are stored, so a refused "10x960" leaves 10 and 960
    // in the caller's variables.
    return width >= kSmallestSide && height >= kSmallestSide && width <= kLargestSide &&
           height <= kLargestSide;
}

// A year of game time is more than any run needs and keeps the frame count sound.
// The time follows the last @, so a path may hold one.
bool ParseClick(const std::string& text, std::vector<ScheduledClick>& out) {
    // The value is a single click, unlike the list that --press takes: "A@1,B@2" is the path
    // "A@1,B" at second 2.
    const size_t at = text.rfind('@');
    // An @ in first place would leave an empty path.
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

// Shared by --seconds and --at. The bound is 31,536,000 seconds, which at 60 frames a second makes
// 1,892,160,000 frames, still below the 2,147,483,647 that a 32-bit int holds.
bool ParseGameSeconds(const std::string& text, double& out) {
    constexpr double kMaxSeconds = 365.0 * 24 * 3600;
    return ParseNumber(text, out) && std::isfinite(out) && out >= 0 && out <= kMaxSeconds;
}

// Flags that only make sense together, or not together.
std::string CheckCombination(const RunOptions& o) {
    // The rules are tried in turn and the first one broken gives the error line; an empty string
    // means the options fit together.
    if (o.screenshot && !o.screenshotAt) {
        return "--screenshot needs --at S, the game second to take it at";
    }
    if (o.screenshotAt && !o.screenshot) {
        return "--at needs --screenshot FILE";
    }
    if (o.screenshot && o.headless) {
        return "--screenshot draws in the window; drop --headless";
    }
    if (o.replayAnyway && !o.replay) {
        return "--replay-anyway needs --replay FILE";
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

// The limits and defaults stand here as plain text. A change to kSmallestSide, kLargestWindowSide
// or a default in RunOptions has to be repeated in these lines.
std::string UsageText() {
    return "Usage: powerlane [options]\n"
           "\n"
           "Powerlane, an arcade driving game. Without options it opens the game's window.\n"
           "\n"
           "Options:\n"
           "  --headless        run frames without a window, input or sound\n"
           "  --scene N         build index of the scene to open (default 0)\n"
           "  --window WxH      window size in screen units, 64 to 8192 a side (default 540x960)\n"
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
           "  --replay-anyway   replay a record made by another version of the game or with\n"
           "                    other content, which may come to another outcome\n"
           "  --check-content [DIR]\n"
           "                    load every scene and template of the content folder (DIR, else\n"
           "                    --content or the game's own), list every error and exit\n"
           "  -h, --help        print this text and exit\n"
           "  --version         print the version and exit\n"
           "\n"
           "Exit codes: 0 done, 1 bad content, 2 a bad command line, 3 the run finished but a\n"
           "step of the game's code failed (its error is on the console), 4 no window.\n";
}

namespace {

// A flag with a value reads it into the options, returning why the value is refused (empty
// when it is taken). `needs` says what the value is; a switch has none.
struct Flag {
    // Views, not copies: the names must outlive the table, as string literals do.
    std::vector<std::string_view> names;
    // Also steers the parsing: when it is set, ParseCommandLine takes the next argument as the
    // value, and when there is none it ends the error line, as in "--scene needs a build index".
    const char* needs = nullptr;
    // A switch gets an empty string as its value.
    std::function<std::string(RunOptions&, const std::string&)> apply;
};

// Joins the rule and the escaped value into the error line, for example: --scene needs a build
// index (0 or more), not "-1".
std::string Refused(std::string_view rule, const std::string& value) {
    return fmt::format("{}, not {}", rule, Quoted(value));
}

// The pointer to member lets one lambda serve each on/off option. A switch only sets its option to
// true, so giving it twice changes nothing.
Flag Switch(std::vector<std::string_view> names, bool RunOptions::*member) {
    return {std::move(names), nullptr, [member](RunOptions& o, const std::string&) {
                o.*member = true;
                return std::string();
            }};
}

// Path is deduced from the member, a plain path or an optional one, and assigning the string works
// for both. The value is stored unchecked. An empty value leaves a plain path as if the flag were
// absent, but an optional one then counts as given.
template <typename Path>
Flag PathFlag(std::string_view name, Path RunOptions::*member, const char* needs) {
    return {{name}, needs, [member](RunOptions& o, const std::string& v) {
                o.*member = v;
                return std::string();
            }};
}

// The table is built on the first call and lives until the program ends. It is const and never
// grows, so the pointers FindFlag hands out stay valid.
const std::vector<Flag>& Flags() {
    static const std::vector<Flag> flags = {
        Switch({"--headless"}, &RunOptions::headless),
        Switch({"--no-ads"}, &RunOptions::noAds),
        Switch({"--autopilot"}, &RunOptions::autopilot),
        Switch({"--help", "-h"}, &RunOptions::help),
        Switch({"--version"}, &RunOptions::version),
        Switch({"--fullscreen"}, &RunOptions::fullscreen),
        Switch({"--replay-anyway"}, &RunOptions::replayAnyway),
        {{"--scene"},
         "a build index",
         [](RunOptions& o, const std::string& v) {
             // The type alone would let a negative index through, since scene is a signed int.
             return ParseNumber(v, o.scene) && o.scene >= 0
                        ? std::string()
                        : Refused("--scene needs a build index (0 or more)", v);
         }},
        {{"--seconds"},
         "a number of seconds",
         [](RunOptions& o, const std::string& v) {
             return ParseGameSeconds(v, o.seconds)
                        ? std::string()
                        : Refused("--seconds needs a number of seconds from 0 to a year", v);
         }},
        {{"--seed"},
         "a whole number",
         [](RunOptions& o, const std::string& v) {
             // Read as unsigned, for which from_chars takes no minus sign, so "-1" is refused
             // instead of wrapping to a huge seed. A given 0 is a seed like another and differs
             // from leaving o.seed unset.
             uint64_t seed = 0;
             if (!ParseNumber(v, seed)) {
                 return Refused("--seed needs a whole number (0 or more)", v);
             }
             o.seed = seed;
             return std::string();
         }},
        PathFlag("--content", &RunOptions::content, "a folder"),
        PathFlag("--generated", &RunOptions::generated, "a folder"),
        PathFlag("--prefs", &RunOptions::prefs, "a file"),
        PathFlag("--record", &RunOptions::record, "a file"),
        PathFlag("--replay", &RunOptions::replay, "a file"),
        PathFlag("--summary-json", &RunOptions::summaryJson, "a file"),
        PathFlag("--screenshot", &RunOptions::screenshot, "a file"),
        {{"--press"},
         "KEY@SECONDS",
         [](RunOptions& o, const std::string& v) {
             // ParsePresses appends, so a repeated --press adds to the earlier ones instead of
             // replacing them.
             return ParsePresses(v, o.presses) ? std::string()
                                               : Refused("--press needs KEY@SECONDS, e.g. N@30", v);
         }},
        {{"--click"},
         "PATH@SECONDS",
         [](RunOptions& o, const std::string& v) {
             return ParseClick(v, o.clicks)
                        ? std::string()
                        : Refused("--click needs PATH@SECONDS, e.g. Canvas/PauseButton@3", v);
         }},
        {{"--autopilot-profile"},
         "a profile name",
         [](RunOptions& o, const std::string& v) {
             const auto profile = AutopilotProfile::Named(v);
             if (!profile) {
                 return Refused("--autopilot-profile needs expert, human or never-merge", v);
             }
             // Naming a profile turns the bot on, so --autopilot need not be given too. It also
             // means CheckCombination refuses a profile together with --replay.
             o.autopilot = true;
             o.autopilotProfile = *profile;
             return std::string();
         }},
        {{"--window"},
         "WIDTHxHEIGHT",
         [](RunOptions& o, const std::string& v) {
             // The limits in the message come from the same constants ParseSize tests, so the two
             // cannot drift apart.
             return ParseSize(v, o.windowWidth, o.windowHeight)
                        ? std::string()
                        : Refused(fmt::format("--window needs WIDTHxHEIGHT, each from {} to {}, "
                                              "e.g. 540x960",
                                              kSmallestSide, kLargestSide),
                                  v);
         }},
        {{"--at"},
         "a game second",
         [](RunOptions& o, const std::string& v) {
             // ParseGameSeconds fills a plain double, while screenshotAt is optional. Assigning
             // it, even with 0, is what tells CheckCombination that --at was given.
             double at = 0.0;
             if (!ParseGameSeconds(v, at)) {
                 return Refused("--at needs a game second from 0 to a year", v);
             }
             o.screenshotAt = at;
             return std::string();
         }},
    };
    return flags;
}

// Matches the whole name only: "--scene=3" or a shortened "--sc" finds nothing and gives null,
// which the caller reports as an unknown option.
const Flag* FindFlag(std::string_view name) {
    for (const Flag& flag : Flags()) {
        if (std::find(flag.names.begin(), flag.names.end(), name) != flag.names.end()) {
            return &flag;
        }
    }
    return nullptr;
}

}  // namespace

// The arguments must not include the program's name, since the first one is already read as an
// option. When a flag with a single value is repeated, the last one wins. After an error the
// options hold whatever was read up to then, so the caller has to look at error before using them.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    RunOptions& o = result.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // The folder to check is optional: the game's own content without one.
        if (name == "--check-content") {
            o.checkContent = true;
            // A next argument that starts with a dash is left for the next turn of the loop, so
            // "--check-content --no-ads" reads two options. A folder whose name starts with a dash
            // can still be given through --content. A DIR taken here replaces an earlier
            // --content, and a later --content replaces it in turn.
            if (i + 1 < args.size() && !args[i + 1].starts_with("-")) {
                o.content = args[++i];
            }
            continue;
        }
        const Flag* flag = FindFlag(name);
        if (!flag) {
            result.error = fmt::format("unknown option {} (see --help)", Quoted(name));
            return result;
        }
        std::string value;
        // The next argument is the value whatever it looks like: "--seed --headless" fails because
        // the seed is no number, while "--record --headless" records to a file named --headless.
        if (flag->needs) {
            if (i + 1 >= args.size()) {
                result.error = fmt::format("{} needs {}", name, flag->needs);
                return result;
            }
            value = args[++i];
        }
        result.error = flag->apply(o, value);
        if (!result.error.empty()) {
            return result;
        }
    }
    // Runs whatever was asked for, so "--help --at 5" is still refused for its missing
    // --screenshot.
    result.error = CheckCombination(o);
    return result;
}

}  // namespace powerlane
