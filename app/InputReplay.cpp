#include "app/InputReplay.h"

#include <cmath>
#include <limits>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/Console.h"
#include "engine/Input.h"

namespace powerlane {
namespace {

using nlohmann::json;

// A frame line with twenty touches stays well under this.
constexpr std::streamsize kMaxLine = 16 * 1024;
// A step longer than this is no frame a player lived through.
constexpr double kMaxStep = 10.0;

std::string Shortened(std::string text) {
    constexpr size_t kMax = 60;
    if (text.size() > kMax) {
        text.resize(kMax);
        text += "...";
    }
    return text;
}

}  // namespace

InputReplay::InputReplay(const std::filesystem::path& file) : file_(file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) {
        Refuse(0, ec && ec != std::errc::no_such_file_or_directory ? "cannot be read"
                                                                   : "does not exist");
    }
    if (!std::filesystem::is_regular_file(status)) {
        Refuse(0, "is not a regular file");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Refuse(0, "cannot be read");
    }
    // The first pass checks every line and counts the frames; nothing is kept.
    std::string text;
    if (!ReadLine(in, text, 1)) {
        Refuse(0, "is empty");
    }
    ReadHeader(Parse(text, 1));
    RecordedInput input;
    bool ended = false;
    for (int64_t number = 2; ReadLine(in, text, number); ++number) {
        if (ended) {
            Refuse(number, "follows the closing line");
        }
        const json line = Parse(text, number);
        // The closing count must equal the frames seen so far: after frames 0 to 2, only {"end":
        // 3} passes. The contains test has to come first, as [] on a const json needs the key to
        // exist.
        if (line.contains("end")) {
            if (line.size() != 1 || !line["end"].is_number_integer() ||
                line["end"].get<int64_t>() != frames_) {
                Refuse(number, fmt::format("the closing line must be {{\"end\": {}}}", frames_));
            }
            ended = true;
            continue;
        }
        // The returned step is ignored here; the call is made for its checks. The same input is
        // passed each time because the next line's changes build on it.
        ReadFrame(line, number, frames_, input);
        ++frames_;
    }
    if (header_.game.empty()) {
        // A player's old bug report is worth playing even though nothing vouches for it.
        engine::Console::Warning(fmt::format(
            "input record {} is version 1, which does not name the game version and content it "
            "was made with: if they differ, it replays to another outcome",
            file_.string()));
    }
    // A record without its closing line was cut short by a crash: it plays what it holds.
    in_.open(file, std::ios::binary);
    // Skips the header so that Next starts at frame 0. If the reopening failed, that shows at the
    // first Next, whose read then finds no line.
    ReadLine(in_, text, 1);
}

void InputReplay::Refuse(int64_t line, const std::string& why) const {
    if (line <= 0) {
        throw InputRecordError(fmt::format("input record {} {}", file_.string(), why));
    }
    throw InputRecordError(fmt::format("input record {}, line {}: {}", file_.string(), line, why));
}

bool InputReplay::ReadLine(std::ifstream& in, std::string& line, int64_t number) {
    line.clear();
    char c = 0;
    while (in.get(c)) {
        if (c == '\n') {
            return true;
        }
        if (static_cast<std::streamsize>(line.size()) >= kMaxLine) {
            Refuse(number, fmt::format("is longer than {} bytes", kMaxLine));
        }
        line.push_back(c);
    }
    if (in.bad()) {
        Refuse(number, "cannot be read");
    }
    // A full disk or a crash cuts the last line short: the whole frames before it still replay.
    if (!line.empty()) {
        // A last line without its '\n' is dropped even if its JSON looks whole. A cut header
        // leaves nothing to replay, so it is refused instead.
        if (number <= 1) {
            Refuse(number, "is cut off (no line end)");
        }
        if (!cutWarned_) {
            engine::Console::Warning(fmt::format(
                "input record {}, line {}: is cut off (no line end); replaying the whole frames "
                "before it",
                file_.string(), number));
            cutWarned_ = true;
        }
        line.clear();
    }
    return false;
}

json InputReplay::Parse(const std::string& text, int64_t number) const {
    // The false turns parse exceptions off: bad text comes back as a discarded value, so the error
    // can be an InputRecordError that names the line.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Refuse(number, number == 1 ? "is not a Powerlane input record"
                                   : "is not a JSON object on one line");
    }
    return j;
}

void InputReplay::CheckFormat(const json& head) const {
    const auto format = head.find("format");
    // The type is tested before the text is taken, since get_ref on another type throws the
    // library's own exception rather than an InputRecordError.
    if (format == head.end() || !format->is_string() ||
        format->get_ref<const std::string&>() != kInputRecordFormat) {
        Refuse(0, "is not a Powerlane input record");
    }
}

void InputReplay::ReadHeader(const json& head) {
    CheckFormat(head);
    const auto version = head.find("version");
    if (version == head.end() || !version->is_number_integer()) {
        Refuse(1, "has no version number");
    }
    if (version->get<int64_t>() < kOldestInputRecordVersion ||
        version->get<int64_t>() > kInputRecordVersion) {
        Refuse(1, fmt::format("has version {}; this build reads versions {} to {}",
                              Shortened(version->dump()), kOldestInputRecordVersion,
                              kInputRecordVersion));
    }
    if (version->get<int64_t>() >= 2) {
        for (const auto& [key, member] : {std::pair{"game", &InputRecordHeader::game},
                                          std::pair{"content", &InputRecordHeader::content}}) {
            const auto text = head.find(key);
            if (text == head.end() || !text->is_string() ||
                text->get_ref<const std::string&>().empty()) {
                Refuse(1, fmt::format("\"{}\" must be a text", key));
            }
            header_.*member = text->get<std::string>();
        }
    }
    const auto scene = head.find("scene");
    if (scene == head.end() || !scene->is_number_integer() || scene->get<int64_t>() < 0 ||
        scene->get<int64_t>() > std::numeric_limits<int>::max()) {
        Refuse(1, "\"scene\" must be a build index (0 or more)");
    }
    header_.scene = scene->get<int>();
    const auto seed = head.find("seed");
    // The parser stores a whole number without a minus sign as unsigned, so this admits the full
    // uint64_t range while -1 and 5.0 are refused.
    if (seed == head.end() || !seed->is_number_unsigned()) {
        Refuse(1, "\"seed\" must be a whole number (0 or more)");
    }
    header_.seed = seed->get<uint64_t>();
    const auto noAds = head.find("noAds");
    if (noAds == head.end() || !noAds->is_boolean()) {
        Refuse(1, "\"noAds\" must be true or false");
    }
    header_.noAds = noAds->get<bool>();
    ReadPreferences(head);
}

void InputReplay::ReadPreferences(const json& head) {
    const auto prefs = head.find("preferences");
    if (prefs == head.end() || !prefs->is_object()) {
        Refuse(1, "\"preferences\" must be an object of numbers");
    }
    // The number's JSON form picks the variant's type: 1 becomes an int, 1.0 a float. The float
    // limit is tested on the double, since narrowing a larger value would be undefined.
    for (const auto& [key, value] : prefs->items()) {
        if (value.is_number_integer() && value.get<int64_t>() >= std::numeric_limits<int>::min() &&
            value.get<int64_t>() <= std::numeric_limits<int>::max()) {
            header_.preferences.emplace_back(key, value.get<int>());
        } else if (value.is_number_float() && std::isfinite(value.get<double>()) &&
                   std::abs(value.get<double>()) <= std::numeric_limits<float>::max()) {
            header_.preferences.emplace_back(key, value.get<float>());
        } else {
            Refuse(1, fmt::format("preference \"{}\" must be an int or a float", Shortened(key)));
        }
    }
}

float InputReplay::ReadFrame(const json& line, int64_t number, int64_t frame,
                             RecordedInput& input) const {
    const auto f = line.find("frame");
    // The number must match the running count, so a lost, repeated or swapped line is caught
    // before its changes are applied to the wrong state.
    if (f == line.end() || !f->is_number_integer() || f->get<int64_t>() != frame) {
        Refuse(number, fmt::format("must be frame {}", frame));
    }
    const auto dt = line.find("dt");
    if (dt == line.end() || !dt->is_number() || !std::isfinite(dt->get<double>()) ||
        dt->get<double>() < 0.0 || dt->get<double>() > kMaxStep) {
        Refuse(number, fmt::format("\"dt\" must be a step from 0 to {} seconds", kMaxStep));
    }
    std::string why;
    if (!DecodeChanges(line, input, why)) {
        Refuse(number, why);
    }
    return dt->get<float>();
}

float InputReplay::Next(engine::Input& input) {
    if (finished()) {
        return 0.0f;
    }
    std::string text;
    if (!ReadLine(in_, text, next_ + 2)) {
        Refuse(next_ + 2, "is missing: the file changed while it was replayed");
    }
    // The line is read afresh from the file, so the first pass's checks run again; a refusal
    // throws before next_ moves on.
    const float dt = ReadFrame(Parse(text, next_ + 2), next_ + 2, next_, input_);
    ++next_;
    // input_ holds the whole state after this line's changes, not the changes alone, so a frame
    // line that changed nothing still feeds the input carried over from before.
    input.Feed(input_.state);
    input.SetScreenSize(input_.screen);
    return dt;
}

}  // namespace powerlane
