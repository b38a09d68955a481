#include "screen/GlTestContext.h"

#include <cstdlib>

#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/PngFile.h"

namespace screen_test {

GlTestContext::GlTestContext() {
    display_ = std::make_unique<test_support::VirtualDisplay>();
    if (!display_->running()) {
        error_ = display_->problem();
        return;
    }
    setenv("DISPLAY", display_->name().c_str(), 1);
    if (!glfwInit()) {
        error_ = "GLFW found no display at " + display_->name();
        return;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window_ = glfwCreateWindow(64, 64, "test", nullptr, nullptr);
    if (!window_) {
        error_ = "no GL ES 3.0 context";
        return;
    }
    glfwMakeContextCurrent(window_);
    // Made now, so that they are there before and after every case.
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    SetTarget(64, 64);
}

GlTestContext::~GlTestContext() {
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &color_);
        glDeleteRenderbuffers(1, &depth_);
    }
    if (window_) {
        glfwDestroyWindow(window_);
    }
    glfwTerminate();
}

void GlTestContext::SetTarget(int width, int height) {
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
}

namespace {

class SharedContext final : public testing::Environment {
public:
    void SetUp() override { context = std::make_unique<GlTestContext>(); }
    void TearDown() override { context.reset(); }
    std::unique_ptr<GlTestContext> context;
};

SharedContext* const gShared =
    static_cast<SharedContext*>(testing::AddGlobalTestEnvironment(new SharedContext));

// The names below the next one GL would hand out that belong to a live object. A name made but
// never bound does not count: it is not an object yet.
int CountAlive(void (*make)(GLsizei, GLuint*), void (*drop)(GLsizei, const GLuint*),
               GLboolean (*is)(GLuint)) {
    GLuint next = 0;
    make(1, &next);
    drop(1, &next);
    int alive = 0;
    for (GLuint name = 1; name < next; ++name) {
        alive += is(name) == GL_TRUE;
    }
    return alive;
}

}  // namespace

GlTestContext& GlTestContext::Shared() {
    return *gShared->context;
}

GlTestContext::Objects GlTestContext::Alive() {
    Objects o;
    o.buffers = CountAlive(glGenBuffers, glDeleteBuffers, glIsBuffer);
    o.textures = CountAlive(glGenTextures, glDeleteTextures, glIsTexture);
    o.arrays = CountAlive(glGenVertexArrays, glDeleteVertexArrays, glIsVertexArray);
    o.framebuffers = CountAlive(glGenFramebuffers, glDeleteFramebuffers, glIsFramebuffer);
    o.renderbuffers = CountAlive(glGenRenderbuffers, glDeleteRenderbuffers, glIsRenderbuffer);
    // Programs and shaders share their names.
    const GLuint next = glCreateProgram();
    glDeleteProgram(next);
    for (GLuint name = 1; name < next; ++name) {
        o.programs += glIsProgram(name) == GL_TRUE;
        o.shaders += glIsShader(name) == GL_TRUE;
    }
    return o;
}

void PrintTo(const GlTestContext::Objects& o, std::ostream* out) {
    *out << o.buffers << " buffers, " << o.textures << " textures, " << o.arrays
         << " vertex arrays, " << o.framebuffers << " framebuffers, " << o.renderbuffers
         << " renderbuffers, " << o.programs << " programs, " << o.shaders << " shaders";
}

void WritePng(const engine::FramePixels& frame, const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    powerlane::WritePng(file, frame);
}

}  // namespace screen_test

// The GL driver leaks at exit and is unloaded before the leak report, so its frames cannot be
// told apart by name; in a sanitizer build the rest of the checks stay on.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
