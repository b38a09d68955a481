/*
 * Checks a frame's buffer against its size, writes the PNG under a temporary name beside the
 * target, and renames it into place only once it is written.
 */
#include "app/PngFile.h"

#include <system_error>

#include <stb_image_write.h>

namespace powerlane {

bool WritePng(const std::filesystem::path& path, const engine::FramePixels& frame) {
    const size_t expected = static_cast<size_t>(frame.width) * frame.height * 4;
    if (frame.width <= 0 || frame.height <= 0 || frame.rgba.size() != expected) {
        return false;
    }
    // Staying in the target's folder keeps the rename a simple one; until then, a file already at
    // path is untouched.
    std::filesystem::path partial = path;
    partial += ".partial";
    const bool written = stbi_write_png(partial.c_str(), frame.width, frame.height, 4,
                                        frame.rgba.data(), frame.width * 4) != 0;
    std::error_code error;
    if (written) {
        std::filesystem::rename(partial, path, error);
    }
    if (!written || error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

}  // namespace powerlane
