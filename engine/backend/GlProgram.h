#pragma once

#include <string_view>

#include <GLES3/gl3.h>

namespace engine {

// A linked shader program; throws std::runtime_error with the driver's log when a stage fails.
class GlProgram {
public:
    GlProgram(std::string_view vertexSource, std::string_view fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GLuint id() const { return id_; }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    void Use() const { glUseProgram(id_); }

private:
    GLuint id_ = 0;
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
