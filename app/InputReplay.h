#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/InputRecord.h"

namespace engine {
class Input;
}

namespace powerlane {

// Feeds a recorded run's input back, frame by frame. The whole file is checked when it is
// opened, so a broken record is refused before the first frame runs.
class InputReplay {
public:
    // Throws InputRecordError with one line naming the file and what is wrong with it.
    explicit InputReplay(const std::filesystem::path& file);

    const InputRecordHeader& header() const { return header_; }
    int64_t frameCount() const { return frames_; }
    bool finished() const { return next_ >= frames_; }

    // Writes the next frame's input and returns its step; 0 once every frame has been fed.
    float Next(engine::Input& input);

private:
    // Reads the next line into `line`; false at the end of the file.
    bool ReadLine(std::ifstream& in, std::string& line, int64_t number);
    [[noreturn]] void Refuse(int64_t line, const std::string& why) const;
    void CheckFormat(const nlohmann::json& head) const;
    void ReadHeader(const nlohmann::json& head);
    void ReadPreferences(const nlohmann::json& head);
    // Checks a frame line and applies it to `input`; returns its step.
    float ReadFrame(const nlohmann::json& line, int64_t number, int64_t frame,
                    RecordedInput& input) const;
    nlohmann::json Parse(const std::string& text, int64_t number) const;

    std::filesystem::path file_;
    bool cutWarned_ = false;  // the last line was cut off, and the console was told
    InputRecordHeader header_;
    int64_t frames_ = 0;
    std::ifstream in_;  // the second pass, which plays the frames
    int64_t next_ = 0;
    RecordedInput input_;
};

}  // namespace powerlane
