#include "engine/backend/UiBatch.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace engine {
namespace {

constexpr float kSolid = 0.0f;
constexpr float kGlyph = 1.0f;
constexpr float kDisc = 2.0f;
constexpr float kPicture = 3.0f;

constexpr int kModes = 4;

// Each kind of quad has a program of its own, the kind fixed when it is compiled: a software
// rasteriser (a browser without a GPU) runs every branch of a shader for every pixel, so one
// program for all would make each rectangle pay for a glyph's texture read and a disc's edge.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec2 aParams;
uniform vec2 uScreen;
out vec4 vColor;
#if MODE != 0
out vec2 vUv;
#endif
#if MODE == 1
out vec4 vOutline;
#endif
#if MODE == 1 || MODE == 2
out float vParam;
#endif
void main() {
    vColor = aColor;
#if MODE != 0
    vUv = aUv;
#endif
#if MODE == 1
    vOutline = aOutline;
#endif
#if MODE == 1 || MODE == 2
    vParam = aParams.y;
#endif
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Glyphs are distance fields: 0.5 is the outline of the letter, smaller values lie outside it.
constexpr const char* kFragment = R"(
precision mediump float;
in vec4 vColor;
#if MODE != 0
uniform sampler2D uAtlas;
in vec2 vUv;
#endif
#if MODE == 1
in vec4 vOutline;
#endif
#if MODE == 1 || MODE == 2
in float vParam;
#endif
out vec4 oColor;
void main() {
#if MODE == 0
    oColor = vColor;
#elif MODE == 1
    float d = texture(uAtlas, vUv).r;
    float w = max(fwidth(d) * 0.75, 0.01);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    float ring = vOutline.a > 0.0 ? smoothstep(vParam - w, vParam + w, d) : 0.0;
    vec3 rgb = mix(vOutline.rgb, vColor.rgb, fill);
    oColor = vec4(rgb, max(vColor.a * fill, vOutline.a * ring));
#elif MODE == 3
    oColor = texture(uAtlas, vUv) * vColor;
#else
    float r = length(vUv);
    float w = max(fwidth(r), 0.001);
    float a = 1.0 - smoothstep(1.0 - w, 1.0, r);
    if (vParam > 0.0) {
        a *= smoothstep(vParam - w, vParam, r);
    }
    oColor = vec4(vColor.rgb, vColor.a * a);
#endif
}
)";

std::string WithMode(int mode, const char* body) {
    return "#version 300 es\n#define MODE " + std::to_string(mode) + "\n" + body;
}

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

UiBatch::UiBatch(const TextAtlas& atlas) : atlas_(atlas) {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_.id());
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, outline)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, mode)));
    glBindVertexArray(0);
    vertices_.reserve(8192);
    // Every kind of quad's program is handed to the driver now, while the screen to draw is
    // still being read; the first frame then only waits for what is not yet linked.
    for (int mode = 0; mode < kModes; ++mode) {
        programs_[mode].program =
            std::make_unique<GlProgram>(WithMode(mode, kVertex), WithMode(mode, kFragment));
    }
}

UiBatch::~UiBatch() {
    glDeleteVertexArrays(1, &vao_);
}

void UiBatch::Quad(ScreenRect r, float u0, float v0, float u1, float v1, Color c, Color o,
                   float mode, float param) {
    const Vertex base{0,
                      0,
                      0,
                      0,
                      {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)},
                      {Byte(o.r), Byte(o.g), Byte(o.b), Byte(o.a)},
                      mode,
                      param};
    const auto corner = [&](float x, float y, float u, float v) {
        Vertex vertex = base;
        vertex.x = x;
        vertex.y = y;
        vertex.u = u;
        vertex.v = v;
        vertices_.push_back(vertex);
    };
    corner(r.min.x, r.min.y, u0, v1);
    corner(r.max.x, r.min.y, u1, v1);
    corner(r.max.x, r.max.y, u1, v0);
    corner(r.min.x, r.min.y, u0, v1);
    corner(r.max.x, r.max.y, u1, v0);
    corner(r.min.x, r.max.y, u0, v0);
}

void UiBatch::Rect(const ScreenRect& rect, Color color) {
    if (color.a <= 0.0f || rect.size().x <= 0.0f || rect.size().y <= 0.0f) {
        return;
    }
    Quad(rect, 0, 0, 0, 0, color, {0, 0, 0, 0}, kSolid, 0.0f);
}

void UiBatch::Disc(Vec2 centre, float radius, Color color, float inner) {
    if (color.a <= 0.0f || radius <= 0.0f) {
        return;
    }
    Quad({centre - Vec2(radius), centre + Vec2(radius)}, -1, 1, 1, -1, color, {0, 0, 0, 0}, kDisc,
         inner);
}

void UiBatch::Picture(const ScreenRect& rect, GLuint texture, Color tint) {
    if (texture == 0 || tint.a <= 0.0f || rect.size().x <= 0.0f || rect.size().y <= 0.0f) {
        return;
    }
    pictures_.push_back({vertices_.size(), texture});
    Quad(rect, 0, 0, 1, 1, tint, {0, 0, 0, 0}, kPicture, 0.0f);
}

float UiBatch::FitSize(std::string_view utf8, float size, float width) const {
    const float measured = atlas_.Measure(utf8, size);
    return measured > width && measured > 0.0f ? size * width / measured : size;
}

void UiBatch::Text(std::string_view utf8, Vec2 centre, float size, Color color, Color outline) {
    if (utf8.empty() || size <= 0.5f) {
        return;
    }
    const float s = size / TextAtlas::kBakeSize;
    float penX = centre.x - atlas_.Measure(utf8, size) * 0.5f;
    // Centred on the height of the digits and capitals, which is what the eye lines up.
    const float baseline = centre.y - (atlas_.ascent() - atlas_.descent()) * 0.5f * s * 0.8f;
    // The outline's edge: a fixed share of the em, so it scales with the text.
    const float edge = 0.5f - 0.16f;
    for (size_t at = 0; at < utf8.size();) {
        const Glyph& g = atlas_.Find(NextCodePoint(utf8, at));
        if (g.width > 0.0f) {
            const float left = penX + g.xOffset * s;
            const float top = baseline - g.yOffset * s;
            Quad({{left, top - g.height * s}, {left + g.width * s, top}}, g.u0, g.v0, g.u1, g.v1,
                 color, outline, kGlyph, edge);
        }
        penX += g.advance * s;
    }
}

void UiBatch::AddTo(PictureDigest& digest) const {
    digest.Add(vertices_.data(), vertices_.size() * sizeof(Vertex));
    for (const PictureRun& run : pictures_) {
        digest.AddValue(run.first);
        digest.AddValue(run.texture);
    }
}

// A program's uniforms are asked for at its first use: the question waits for its link.
UiBatch::Program& UiBatch::ProgramFor(int mode) {
    Program& p = programs_[mode];
    if (!p.ready) {
        p.screen = p.program->uniform("uScreen");
        p.program->Use();
        glUniform1i(p.program->uniform("uAtlas"), 0);
        p.ready = true;
    }
    return p;
}

int UiBatch::ModeAt(size_t vertex) const {
    return std::clamp(static_cast<int>(vertices_[vertex].mode + 0.5f), 0, kModes - 1);
}

namespace {

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace

// Every call costs a software rasteriser about as much as a small quad's pixels, so quads of
// one kind (and one texture) go into one call wherever painter's order allows: a quad joins
// the latest run of its kind when nothing drawn after that run lies under it.
void UiBatch::Order() {
    constexpr size_t kQuad = 6;
    runs_.clear();
    runOf_.clear();
    size_t picture = 0;
    for (size_t from = 0; from < vertices_.size(); from += kQuad) {
        GLuint texture = atlas_.texture();
        if (picture < pictures_.size() && pictures_[picture].first == from) {
            texture = pictures_[picture++].texture;
        }
        const int mode = ModeAt(from);
        ScreenRect box{{vertices_[from].x, vertices_[from].y},
                       {vertices_[from].x, vertices_[from].y}};
        for (size_t v = from + 1; v < from + kQuad; ++v) {
            box.min = glm::min(box.min, Vec2(vertices_[v].x, vertices_[v].y));
            box.max = glm::max(box.max, Vec2(vertices_[v].x, vertices_[v].y));
        }
        size_t joined = runs_.size();
        for (size_t r = runs_.size(); r-- > 0;) {
            if (runs_[r].mode == mode && runs_[r].texture == texture) {
                joined = r;
                break;
            }
            if (Overlap(runs_[r].bounds, box)) {
                break;
            }
        }
        if (joined == runs_.size()) {
            runs_.push_back({mode, texture, box, 0, 0});
        }
        Run& run = runs_[joined];
        run.bounds = {glm::min(run.bounds.min, box.min), glm::max(run.bounds.max, box.max)};
        run.count += kQuad;
        runOf_.push_back(static_cast<int>(joined));
    }
    size_t first = 0;
    for (Run& run : runs_) {
        run.first = first;
        first += run.count;
        run.count = 0;
    }
    ordered_.resize(vertices_.size());
    for (size_t q = 0; q < runOf_.size(); ++q) {
        Run& run = runs_[runOf_[q]];
        std::copy_n(vertices_.begin() + static_cast<std::ptrdiff_t>(q * kQuad), kQuad,
                    ordered_.begin() + static_cast<std::ptrdiff_t>(run.first + run.count));
        run.count += kQuad;
    }
}

long UiBatch::Draw(Vec2 screen, int& drawCalls) {
    if (vertices_.empty()) {
        return 0;
    }
    Order();
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    const long bytes =
        buffer_.Upload(ordered_.data(), static_cast<long>(ordered_.size() * sizeof(Vertex)));
    int current = -1;
    GLuint bound = 0;
    for (const Run& run : runs_) {
        if (run.mode != current) {
            Program& p = ProgramFor(run.mode);
            p.program->Use();
            if (p.screenSet != screen) {
                glUniform2f(p.screen, screen.x, screen.y);
                p.screenSet = screen;
            }
            current = run.mode;
        }
        if (run.texture != bound) {
            glBindTexture(GL_TEXTURE_2D, run.texture);
            bound = run.texture;
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
        ++drawCalls;
    }
    glBindVertexArray(0);
    return bytes;
}

}  // namespace engine
