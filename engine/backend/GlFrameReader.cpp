/*
 * Copies the default framebuffer into memory at the size of the current viewport, then flips it,
 * so the viewport must still be the one the frame was drawn with.
 */
#include "engine/backend/GlFrameReader.h"

#include <algorithm>
#include <cstring>

#include <GLES3/gl3.h>

namespace engine {

bool ReadDrawnFrame(FramePixels& out) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2];
    const int height = viewport[3];
    if (width <= 0 || height <= 0) {
        return false;
    }
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Rows must be packed tightly: under an alignment of 8, a 3-pixel row would take 16 bytes, not
    // 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    if (glGetError() != GL_NO_ERROR) {
        return false;
    }
    // GL's rows run from the bottom.
    const size_t stride = static_cast<size_t>(width) * 4;
    // With 5 rows, 0 swaps with 4 and 1 with 3; row 2 stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(out.rgba.begin() + top * stride, out.rgba.begin() + (top + 1) * stride,
                         out.rgba.begin() + bottom * stride);
    }
    return true;
}

}  // namespace engine
