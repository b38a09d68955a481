/*
 * Sets the viewport to the input model's screen size each frame, then clears colour and depth;
 * nothing of the world is drawn.
 */
#include "engine/backend/web/WebClearRenderer.h"

#include <GLES3/gl3.h>

#include "engine/Input.h"
#include "engine/World.h"

namespace engine {

void WebClearRenderer::Render(World& world) {
    const Vec2 size = world.input().screenSize();
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    glClearColor(0.18f, 0.2f, 0.24f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace engine
