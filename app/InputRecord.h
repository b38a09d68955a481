#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Input.h"
#include "engine/Math.h"

namespace powerlane {

// The input of one run as a file: a header line, then one line a frame. The format is described
// in docs/input-records.md; a change to it raises kInputRecordVersion.
inline constexpr std::string_view kInputRecordFormat = "powerlane input record";
inline constexpr int kInputRecordVersion = 1;

// A record that cannot be replayed: not one, broken, or from a newer build. The text is one
// line naming the file.
class InputRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A record that cannot be written.
class InputRecordWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a run starts from besides its input.
struct InputRecordHeader {
    int scene = 0;
    uint64_t seed = 0;
    bool noAds = false;
    // The player's settings when the run began, as stored: they choose the input method and more.
    std::vector<std::pair<std::string, std::variant<int, float>>> preferences;
};

// Everything a frame's input holds, as the frame saw it.
struct RecordedInput {
    engine::Input::State state;
    engine::Vec2 screen{1080.0f, 1920.0f};
};

// A frame line holds only what changed since the frame before it; both sides of the record
// start from an untouched input model.
nlohmann::ordered_json EncodeChanges(const RecordedInput& before, const RecordedInput& now);
// Applies a frame line's changes; false (with `why` set) when a field is unknown or malformed.
bool DecodeChanges(const nlohmann::json& line, RecordedInput& input, std::string& why);

}  // namespace powerlane
