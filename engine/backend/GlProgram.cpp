#include "engine/backend/GlProgram.h"

#include <stdexcept>
#include <string>

namespace engine {
namespace {

GLuint Compile(GLenum stage, std::string_view source) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.data();
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) {
        return shader;
    }
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw std::runtime_error(std::string("shader does not compile: ") + log);
}

}  // namespace

GlProgram::GlProgram(std::string_view vertexSource, std::string_view fragmentSource) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetProgramInfoLog(id_, sizeof log, nullptr, log);
        glDeleteProgram(id_);
        throw std::runtime_error(std::string("shader program does not link: ") + log);
    }
}

GlProgram::~GlProgram() {
    glDeleteProgram(id_);
}

StreamBuffer::~StreamBuffer() {
    if (id_ != 0) {
        glDeleteBuffers(1, &id_);
    }
}

GLuint StreamBuffer::id() {
    if (id_ == 0) {
        glGenBuffers(1, &id_);
    }
    return id_;
}

long StreamBuffer::Upload(const void* data, long bytes) {
    glBindBuffer(target_, id());
    if (bytes > capacity_) {
        // Room to grow, so a few more cars do not reallocate every frame.
        capacity_ = bytes + bytes / 2 + 1024;
        glBufferData(target_, capacity_, nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes > 0) {
        glBufferSubData(target_, 0, bytes, data);
    }
    return bytes;
}

}  // namespace engine
