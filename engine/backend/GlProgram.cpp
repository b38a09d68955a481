/*
 * Wraps shader programs and growing buffers, putting off work until it is needed. A GlProgram's
 * constructor issues compile and link without asking for results; Check settles the outcome once,
 * on first use, and remembers a failure. A StreamBuffer gets its GL name on first use and new
 * storage only when an upload outgrows it. Both delete GL objects in their destructors, so the
 * context must still be current then.
 */
#include "engine/backend/GlProgram.h"

#include <stdexcept>
#include <string>

namespace engine {
namespace {

GLuint Compile(GLenum stage, std::string_view source) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.data();
    // The length is passed because a string_view need not end in a null character.
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    return shader;
}

// The stage's log when it did not compile, else empty.
std::string CompileFailure(GLuint shader) {
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) {
        return {};
    }
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    // Never empty for a failed stage, since Check reads an empty string as "this stage compiled".
    return log[0] != '\0' ? log : "no log";
}

}  // namespace

GlProgram::GlProgram(std::string_view vertexSource, std::string_view fragmentSource)
    : vertex_(Compile(GL_VERTEX_SHADER, vertexSource)),
      fragment_(Compile(GL_FRAGMENT_SHADER, fragmentSource)) {
    id_ = glCreateProgram();
    glAttachShader(id_, vertex_);
    glAttachShader(id_, fragment_);
    glLinkProgram(id_);
}

// Only the link is asked about: a stage that failed fails the link too, and every question is
// a wait for the driver.
void GlProgram::Check() const {
    // A zero shader name marks the link as already settled: later calls skip the driver and only
    // repeat a stored failure.
    if (vertex_ == 0) {
        if (!failure_.empty()) {
            throw std::runtime_error(failure_);
        }
        return;
    }
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    std::string& failure = failure_;
    if (ok != GL_TRUE) {
        failure = CompileFailure(vertex_);
        if (failure.empty()) {
            failure = CompileFailure(fragment_);
        }
        if (failure.empty()) {
            char log[2048] = {};
            glGetProgramInfoLog(id_, sizeof log, nullptr, log);
            failure = std::string("shader program does not link: ") + log;
        } else {
            failure = "shader does not compile: " + failure;
        }
    }
    // Released only after the logs have been read, and before the throw, so a failed program also
    // lets go of its stages.
    glDeleteShader(vertex_);
    glDeleteShader(fragment_);
    vertex_ = fragment_ = 0;
    if (!failure.empty()) {
        throw std::runtime_error(failure);
    }
}

GlProgram::~GlProgram() {
    // These are zero once Check has run, and GL ignores deleting name 0.
    glDeleteShader(vertex_);
    glDeleteShader(fragment_);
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
    // Bytes past the new data keep older contents, so a draw must go by its own count. The buffer
    // stays bound even when nothing is sent.
    if (bytes > 0) {
        glBufferSubData(target_, 0, bytes, data);
    }
    return bytes;
}

}  // namespace engine
