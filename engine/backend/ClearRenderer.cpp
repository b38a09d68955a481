/*
 * Clears the window's framebuffer to one colour at the input's screen size; reading back goes
 * through ReadDrawnFrame, which takes its size from the viewport that Render set.
 */
#include "engine/backend/ClearRenderer.h"

#include <GLES3/gl3.h>

#include "engine/World.h"
#include "engine/backend/GlFrameReader.h"

namespace engine {

void ClearRenderer::Render(World& world) {
    const Vec2 size = world.input().screenSize();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    glClearColor(colour_.r, colour_.g, colour_.b, colour_.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool ClearRenderer::ReadFrame(FramePixels& out) {
    return ReadDrawnFrame(out);
}

}  // namespace engine
