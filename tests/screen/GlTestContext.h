#pragma once

// A GL ES 3.0 context on a private virtual display, and an off-screen picture of a chosen size
// to draw into, so the real renderer can be tested with no screen and no window manager.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "engine/Math.h"
#include "engine/Renderer.h"
#include "support/VirtualDisplay.h"

struct GLFWwindow;

namespace screen_test {

class GlTestContext {
public:
    // Starts Xvfb and makes a hidden window's context current; ok() says whether that worked.
    GlTestContext();
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    // The one context of the test process, made before its first case and ended after its last.
    static GlTestContext& Shared();

    bool ok() const { return window_ != nullptr; }
    const std::string& error() const { return error_; }
    // Draws go to an off-screen picture of this size until the next call.
    void SetTarget(int width, int height);

    // The GL objects of each kind alive in the context. The cases of a program share it, so each
    // must leave as many as it found.
    struct Objects {
        int buffers = 0, textures = 0, arrays = 0, framebuffers = 0, renderbuffers = 0,
            programs = 0, shaders = 0;
        bool operator==(const Objects&) const = default;
    };
    static Objects Alive();

private:
    std::unique_ptr<test_support::VirtualDisplay> display_;
    GLFWwindow* window_ = nullptr;
    std::string error_;
    uint32_t framebuffer_ = 0, color_ = 0, depth_ = 0;  // GL names
};

void PrintTo(const GlTestContext::Objects& o, std::ostream* out);

// Writes the picture as a PNG, for people to look at; the tests never compare files.
void WritePng(const engine::FramePixels& frame, const std::filesystem::path& file);

}  // namespace screen_test
