#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Input.h"
#include "engine/Math.h"

namespace powerlane {

// The input of one run as a file: a header line, then one line a frame. The format is described
// in docs/input-records.md; a change to it raises kInputRecordVersion.
inline constexpr std::string_view kInputRecordFormat = "powerlane input record";
inline constexpr int kInputRecordVersion = 2;
// Records from before the header named the game and content still replay, with a warning.
inline constexpr int kOldestInputRecordVersion = 1;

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
    // The game's version and the fingerprint of its content (see ContentFingerprint): the same
    // input gives the same run only with both. Empty in a record older than these fields.
    std::string game;
    std::string content;
    // The player's settings when the run began, as stored: they choose the input method and more.
    std::vector<std::pair<std::string, std::variant<int, float>>> preferences;
};

// Everything a frame's input holds, as the frame saw it.
struct RecordedInput {
    engine::Input::State state;
    engine::Vec2 screen{1080.0f, 1920.0f};
};

// A digest of the content folder's JSON files (their paths and bytes, in path order), so a
// record can tell the content it was made with from other content. The same on every platform.
std::string ContentFingerprint(const std::filesystem::path& root);

// What tells the run a record was made in from this one (another game version, other content),
// as the middle of one line; empty when they match or the record is too old to say.
std::string RecordMismatch(const InputRecordHeader& header, std::string_view content);

// A frame line holds only what changed since the frame before it; both sides of the record
// start from an untouched input model.
nlohmann::ordered_json EncodeChanges(const RecordedInput& before, const RecordedInput& now);
// Applies a frame line's changes; false (with `why` set) when a field is unknown or malformed.
bool DecodeChanges(const nlohmann::json& line, RecordedInput& input, std::string& why);

}  // namespace powerlane
