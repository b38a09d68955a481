#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Why a file could not be read, in words fit for one line.
struct FileReadError {
    enum class Kind { Missing, Unreadable, NotRegular, TooLarge };
    Kind kind = Kind::Unreadable;
    std::string reason;  // "does not exist", "cannot be read (Permission denied)", ...
};

// Reads a whole regular file of at most `maxBytes`. A FIFO, a device or a folder is refused
// without blocking on it, and a file growing past the limit is refused without reading on.
std::optional<FileReadError> ReadRegularFile(const std::filesystem::path& file, size_t maxBytes,
                                             std::string& text);

// Whether the file exists, without throwing: absent, or the reason it cannot be looked at.
std::optional<FileReadError> CheckFile(const std::filesystem::path& file);

// Cuts text to at most `maxChars` bytes on a character boundary, marking the cut with "...".
std::string Shorten(std::string_view text, size_t maxChars);

}  // namespace engine
