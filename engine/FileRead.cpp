/*
 * Checks and reads regular files under a size limit, reporting failure as a returned error whose
 * text can follow a file name in a message. CheckFile only asks about a path, while
 * ReadRegularFile opens it first and then examines the open descriptor, so the checks and the read
 * concern the same file. Shorten is a separate helper that cuts text to fit a message.
 */
#include "engine/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

namespace engine {
namespace {

FileReadError ErrnoError(int error) {
    if (error == ENOENT) {
        return {FileReadError::Kind::Missing, "does not exist"};
    }
    return {FileReadError::Kind::Unreadable,
            fmt::format("cannot be read ({})",
                        std::error_code(error, std::generic_category()).message())};
}

FileReadError NotRegular() {
    return {FileReadError::Kind::NotRegular, "is not a regular file"};
}

FileReadError TooLarge(size_t maxBytes) {
    return {FileReadError::Kind::TooLarge,
            fmt::format("is larger than the limit of {} bytes", maxBytes)};
}

}  // namespace

// Follows symbolic links, so a link to a regular file passes. The file is not opened, so an empty
// result does not prove that it may be read.
std::optional<FileReadError> CheckFile(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return ErrnoError(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return NotRegular();
    }
    return std::nullopt;
}

std::optional<FileReadError> ReadRegularFile(const std::filesystem::path& file, size_t maxBytes,
                                             std::string& text) {
    text.clear();
    // Non-blocking, so that opening a FIFO does not wait for a writer; fstat then says what
    // was really opened.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return ErrnoError(errno);
    }
    // Closes the descriptor on every return below; the errno passed to ErrnoError is read before
    // this destructor runs.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return ErrnoError(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return NotRegular();
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return TooLarge(maxBytes);
    }
    text.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) {
            return std::nullopt;
        }
        if (n < 0) {
            // A signal interrupted the read before any data arrived, so it is simply tried again.
            if (errno == EINTR) {
                continue;
            }
            return ErrnoError(errno);
        }
        // The size from fstat is only a first check, as the file can grow while it is read. With a
        // limit of 100 and 90 bytes held, a read of 20 fails; exactly 100 in total is accepted.
        if (text.size() + static_cast<size_t>(n) > maxBytes) {
            text.clear();
            return TooLarge(maxBytes);
        }
        text.append(buffer, static_cast<size_t>(n));
    }
}

std::string Shorten(std::string_view text, size_t maxChars) {
    if (text.size() <= maxChars) {
        return std::string(text);
    }
    constexpr std::string_view kMark = "...";
    // Counts bytes, not characters. Cutting "caféteria" to 7 gives keep = 4, which is the second
    // byte of the é, so the loop steps back to 3 and the result is "caf...".
    size_t keep = maxChars > kMark.size() ? maxChars - kMark.size() : 0;
    // Back off continuation bytes so a multi-byte character is not split.
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    return std::string(text.substr(0, keep)) + std::string(kMark);
}

}  // namespace engine
