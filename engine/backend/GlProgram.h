#pragma once

#include <string>
#include <string_view>

#include <GLES3/gl3.h>

namespace engine {

// A shader program. Making one only hands the driver its compile and link; whether they worked
// is asked at its first use (or by Check), so the driver (in a browser, its graphics process)
// works on them meanwhile. Throws std::runtime_error with the driver's log when a stage failed.
class GlProgram {
public:
    GlProgram(std::string_view vertexSource, std::string_view fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Waits for the link; throws if it failed, and again at every later use.
    void Check() const;
    GLuint id() const {
        Check();
        return id_;
    }
    GLint uniform(const char* name) const { return glGetUniformLocation(id(), name); }
    void Use() const { glUseProgram(id()); }

private:
    GLuint id_ = 0;
    // Kept until the link is known, for their logs should it have failed.
    mutable GLuint vertex_ = 0;
    mutable GLuint fragment_ = 0;
    mutable std::string failure_;
};

// A buffer that grows to what a frame needs and is then reused: one upload per frame.
class StreamBuffer {
public:
    explicit StreamBuffer(GLenum target) : target_(target) {}
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    GLuint id();
    // Binds the buffer and replaces its contents; returns the bytes sent.
    long Upload(const void* data, long bytes);

private:
    GLenum target_;
    GLuint id_ = 0;
    long capacity_ = 0;
};

}  // namespace engine
