/*
 * Turns a run into JSON lines: the header from the constructor, one object per stepped frame, then
 * a closing count. Each frame is stored as its difference from last_, so frames must arrive in the
 * order they were stepped. Every line goes through WriteLine, where a stream failure sticks, and
 * Finish reports it at the end.
 */
#include "app/InputRecorder.h"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/Console.h"
#include "engine/Input.h"

namespace powerlane {

using nlohmann::ordered_json;

InputRecorder::InputRecorder(const std::filesystem::path& file, const InputRecordHeader& header)
    : file_(file), out_(file, std::ios::binary | std::ios::trunc) {
    if (!out_) {
        throw InputRecordWriteError(
            fmt::format("--record cannot write {}: {}", file.string(), std::strerror(errno)));
    }
    ordered_json prefs = ordered_json::object();
    for (const auto& entry : header.preferences) {
        // A named reference: clang does not let a lambda capture a structured binding.
        const auto& key = entry.first;
        // The stored type survives in the JSON: an int 1 is written as 1 and a float 1 as 1.0,
        // which is how InputReplay tells them apart.
        std::visit([&](auto v) { prefs[key] = v; }, entry.second);
    }
    const ordered_json head = {
        {"format", kInputRecordFormat}, {"version", kInputRecordVersion},
        {"game", POWERLANE_VERSION},    {"content", header.content},
        {"scene", header.scene},        {"seed", header.seed},
        {"noAds", header.noAds},        {"preferences", prefs},
    };
    WriteLine(head.dump());
}

InputRecorder::~InputRecorder() {
    Finish();
}

void InputRecorder::Frame(float dt, const engine::Input& input) {
    RecordedInput now{input.frameState(), input.screenSize()};
    ordered_json line = {{"frame", frames_}, {"dt", dt}};
    line.update(EncodeChanges(last_, now));
    WriteLine(line.dump());
    last_ = std::move(now);
    ++frames_;
}

bool InputRecorder::Finish() {
    // The guard lets a caller finish early: the destructor's call then adds no second closing
    // line. After frames 0 to 2 the line is {"end":3}.
    if (!finished_) {
        finished_ = true;
        WriteLine(ordered_json{{"end", frames_}}.dump());
    }
    return static_cast<bool>(out_);
}

void InputRecorder::WriteLine(const std::string& text) {
    out_ << text << '\n';
    out_.flush();
    // Said at once, so a player does not play on for a record that is not being kept.
    if (!out_ && !failureReported_) {
        failureReported_ = true;
        engine::Console::Error(fmt::format("--record could not write {}: {}; the record stops here",
                                           file_.string(), std::strerror(errno)));
    }
}

}  // namespace powerlane
