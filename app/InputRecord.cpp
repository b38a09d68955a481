/*
 * Turns changes of input into JSON and back, and tells whether a record fits this game.
 * EncodeChanges writes only the fields that differ between two inputs, and DecodeChanges lays such
 * an object over the input before it, so the objects must be decoded in the order they were
 * written and from the same starting input. The Encode and Read helpers share field names and
 * value shapes and have to change together. ContentFingerprint and RecordMismatch serve the
 * comparison of a record's content and game version with the present ones.
 */
#include "app/InputRecord.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "engine/FileRead.h"

namespace powerlane {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The position of a name is the number of its engine::TouchPhase: EncodeTouches indexes with the
// phase and ReadTouch casts the position back, so the order must follow the enum.
constexpr std::array<std::string_view, 5> kPhaseNames{"Began", "Moved", "Stationary", "Ended",
                                                      "Canceled"};
// More fingers than any screen reports.
constexpr size_t kMaxTouches = 20;

// A float widens to JSON's double without loss, so the cast in ReadFloat gives the same float
// back.
ordered_json Numbers(std::initializer_list<float> values) {
    ordered_json out = ordered_json::array();
    for (float v : values) {
        out.push_back(v);
    }
    return out;
}

// Lists all keys held, not just those that changed, because ReadKeys clears the old set first. No
// key held gives an empty array.
ordered_json EncodeKeys(const engine::Input::State& s) {
    ordered_json keys = ordered_json::array();
    for (size_t i = 1; i < s.keys.size(); ++i) {
        if (s.keys[i]) {
            keys.push_back(engine::KeyName(static_cast<engine::Key>(i)));
        }
    }
    return keys;
}

ordered_json EncodeTouches(const std::vector<engine::Touch>& touches) {
    ordered_json out = ordered_json::array();
    for (const engine::Touch& t : touches) {
        // ReadTouch picks these five elements by position, for example [3, "Moved", 120.5, 300.0,
        // 0].
        out.push_back(
            {t.id, kPhaseNames[static_cast<size_t>(t.phase)], t.position.x, t.position.y, t.slot});
    }
    return out;
}

// Order counts: the same touches in another order are a change and get written again.
bool SameTouches(const std::vector<engine::Touch>& a, const std::vector<engine::Touch>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].phase != b[i].phase || a[i].position != b[i].position ||
            a[i].slot != b[i].slot) {
            return false;
        }
    }
    return true;
}

// A float as the record holds it: a finite JSON number within float range.
bool ReadFloat(const json& j, float& out) {
    if (!j.is_number()) {
        return false;
    }
    const double v = j.get<double>();
    // Tested before the cast, because converting a double outside the range of float is undefined.
    if (!std::isfinite(v) || std::abs(v) > std::numeric_limits<float>::max()) {
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

// The length must be exactly N. After a false, out may hold some of the new values.
template <size_t N>
bool ReadFloats(const json& j, std::array<float, N>& out) {
    if (!j.is_array() || j.size() != N) {
        return false;
    }
    for (size_t i = 0; i < N; ++i) {
        if (!ReadFloat(j[i], out[i])) {
            return false;
        }
    }
    return true;
}

bool ReadVec2(const json& j, engine::Vec2& out) {
    std::array<float, 2> v{};
    if (!ReadFloats(j, v)) {
        return false;
    }
    out = {v[0], v[1]};
    return true;
}

bool ReadKeys(const json& j, engine::Input::State& s) {
    if (!j.is_array()) {
        return false;
    }
    // The list replaces the held keys, so an empty array releases them all.
    s.keys.fill(false);
    for (const json& name : j) {
        if (!name.is_string()) {
            return false;
        }
        const engine::Key key = engine::KeyFromName(name.get_ref<const std::string&>());
        if (key == engine::Key::Unknown) {
            return false;
        }
        s.keys[static_cast<size_t>(key)] = true;
    }
    return true;
}

bool ReadInt(const json& j, int& out) {
    // A number written with a fraction, even 3.0, is not an integer here and is refused.
    if (!j.is_number_integer()) {
        return false;
    }
    // Read in 64 bits first, so 3000000000 is refused instead of being cut to fit an int.
    const auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool ReadTouch(const json& j, engine::Touch& t) {
    // The order of the tests matters: the size is known to be 5 before an element is read, and the
    // first failure stops the rest.
    if (!j.is_array() || j.size() != 5 || !ReadInt(j[0], t.id) || !j[1].is_string() ||
        !ReadInt(j[4], t.slot) || t.slot < 0) {
        return false;
    }
    const std::string& phase = j[1].get_ref<const std::string&>();
    size_t p = 0;
    while (p < kPhaseNames.size() && kPhaseNames[p] != phase) {
        ++p;
    }
    // Running off the end of the names means an unknown phase, which must not reach the cast
    // below.
    if (p == kPhaseNames.size()) {
        return false;
    }
    t.phase = static_cast<engine::TouchPhase>(p);
    return ReadFloat(j[2], t.position.x) && ReadFloat(j[3], t.position.y);
}

bool ReadTouches(const json& j, std::vector<engine::Touch>& out) {
    if (!j.is_array() || j.size() > kMaxTouches) {
        return false;
    }
    out.clear();
    for (const json& item : j) {
        engine::Touch t;
        if (!ReadTouch(item, t)) {
            return false;
        }
        out.push_back(t);
    }
    return true;
}

bool ReadMouse(const json& j, std::array<bool, engine::Input::kMouseButtons>& out) {
    if (!j.is_array() || j.size() != out.size()) {
        return false;
    }
    for (size_t i = 0; i < out.size(); ++i) {
        if (!j[i].is_boolean()) {
            return false;
        }
        out[i] = j[i].get<bool>();
    }
    return true;
}

bool ReadAcceleration(const json& j, std::optional<engine::Vec3>& out) {
    // A null is a value of its own, meaning no acceleration; a missing field would keep the
    // earlier one.
    if (j.is_null()) {
        out.reset();
        return true;
    }
    std::array<float, 3> v{};
    if (!ReadFloats(j, v)) {
        return false;
    }
    out = engine::Vec3(v[0], v[1], v[2]);
    return true;
}

// The names must match those EncodeChanges writes. An unknown name is false, so a field this code
// does not know makes the decoding fail instead of being skipped.
bool ReadField(const std::string& key, const json& value, RecordedInput& in) {
    engine::Input::State& s = in.state;
    if (key == "keys") return ReadKeys(value, s);
    if (key == "mouse") return ReadMouse(value, s.mouse);
    if (key == "pointer") return ReadVec2(value, s.mousePosition);
    if (key == "touches") return ReadTouches(value, s.touches);
    if (key == "acceleration") return ReadAcceleration(value, s.acceleration);
    if (key == "axes") return ReadFloats(value, s.axes);
    if (key == "screen") return ReadVec2(value, in.screen);
    if (key == "focused") {
        if (!value.is_boolean()) {
            return false;
        }
        s.focused = value.get<bool>();
        return true;
    }
    return false;
}

}  // namespace

// A changed field is written with its whole new value, and equal inputs give an empty object. A
// new part of the input needs a comparison here and a branch in ReadField, or a replay would miss
// its changes.
ordered_json EncodeChanges(const RecordedInput& before, const RecordedInput& now) {
    const engine::Input::State& a = before.state;
    const engine::Input::State& b = now.state;
    ordered_json out = ordered_json::object();
    if (a.keys != b.keys) {
        out["keys"] = EncodeKeys(b);
    }
    if (a.mouse != b.mouse) {
        out["mouse"] = b.mouse;
    }
    if (a.mousePosition != b.mousePosition) {
        out["pointer"] = Numbers({b.mousePosition.x, b.mousePosition.y});
    }
    if (!SameTouches(a.touches, b.touches)) {
        out["touches"] = EncodeTouches(b.touches);
    }
    // The default ordered_json is null, which ReadAcceleration takes as no acceleration.
    if (a.acceleration != b.acceleration) {
        out["acceleration"] =
            b.acceleration ? Numbers({b.acceleration->x, b.acceleration->y, b.acceleration->z})
                           : ordered_json();
    }
    if (a.axes != b.axes) {
        out["axes"] = b.axes;
    }
    if (a.focused != b.focused) {
        out["focused"] = b.focused;
    }
    if (before.screen != now.screen) {
        out["screen"] = Numbers({now.screen.x, now.screen.y});
    }
    return out;
}

// Fields absent from the line keep their value in input. On a false, why names the bad field and
// the fields read before it have already been applied.
bool DecodeChanges(const json& line, RecordedInput& input, std::string& why) {
    for (const auto& [key, value] : line.items()) {
        // These two keys are no part of the input, so they are passed over instead of being
        // refused.
        if (key == "frame" || key == "dt") {
            continue;
        }
        if (!ReadField(key, value, input)) {
            why = fmt::format("\"{}\" is not a valid input field", key.substr(0, 60));
            return false;
        }
    }
    return true;
}

// Hashes the names and bytes of the .json files under root into 16 hex digits; other files do not
// count. A root that cannot be opened gives no files, and the result is then the starting value,
// cbf29ce484222325, with no error reported.
std::string ContentFingerprint(const std::filesystem::path& root) {
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().extension() == ".json" && it->is_regular_file(ec)) {
            files.emplace_back(std::filesystem::relative(it->path(), root, ec).generic_string(),
                               it->path());
        }
    }
    // A directory walk has no fixed order. Sorting by relative name, with forward slashes, gives
    // the same content the same sum wherever it lies.
    std::sort(files.begin(), files.end());
    // FNV-1a: a few megabytes of content hash in milliseconds, and no library is needed.
    uint64_t hash = 0xcbf29ce484222325ull;
    const auto mix = [&hash](std::string_view bytes) {
        for (const char c : bytes) {
            // Without the cast a negative char would also flip the upper bits, and the sum would
            // depend on whether char is signed.
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        }
    };
    for (const auto& [name, path] : files) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // The name and length first, so moving bytes from one file to the next changes the sum.
        mix(fmt::format("{}\n{}\n", name, bytes.size()));
        mix(bytes);
    }
    return fmt::format("{:016x}", hash);
}

// Says how the record differs from this game, or returns an empty string when it does not. An
// empty game or content in the header is not compared. Two differences are joined by "and".
std::string RecordMismatch(const InputRecordHeader& header, std::string_view content) {
    // Quoted and escaped: the record's texts come from outside.
    const auto shown = [](std::string_view text) {
        // dump adds the quotes and escapes, and the replace handler puts a substitute for invalid
        // UTF-8, on which dump would otherwise throw.
        return json(engine::Shorten(text, 40)).dump(-1, ' ', false, json::error_handler_t::replace);
    };
    std::vector<std::string> differences;
    if (!header.game.empty() && header.game != POWERLANE_VERSION) {
        differences.push_back(fmt::format("by game version {} (this is {})", shown(header.game),
                                          shown(POWERLANE_VERSION)));
    }
    if (!header.content.empty() && header.content != content) {
        differences.push_back(fmt::format("with other content ({}; this content is {})",
                                          shown(header.content), shown(content)));
    }
    return fmt::format("{}", fmt::join(differences, " and "));
}

}  // namespace powerlane
