#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "app/InputRecord.h"

namespace engine {
class Input;
}

namespace powerlane {

// Writes a run's input to a file as it is played: the header at once, then a line a frame, each
// flushed, so a run that ends in a crash still leaves every frame it finished.
class InputRecorder {
public:
    // Throws InputRecordWriteError when the file cannot be created.
    InputRecorder(const std::filesystem::path& file, const InputRecordHeader& header);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // A frame just stepped: its step and the input it saw.
    void Frame(float dt, const engine::Input& input);
    // Writes the closing line; false when any write failed.
    bool Finish();

private:
    void WriteLine(const std::string& text);

    std::filesystem::path file_;
    std::ofstream out_;
    RecordedInput last_;
    int64_t frames_ = 0;
    bool finished_ = false;
    bool failureReported_ = false;
};

}  // namespace powerlane
