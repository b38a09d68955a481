#include "engine/backend/UiBatch.h"

#include <algorithm>
#include <cstddef>

namespace engine {
namespace {

constexpr float kSolid = 0.0f;
constexpr float kGlyph = 1.0f;
constexpr float kDisc = 2.0f;
constexpr float kPicture = 3.0f;

constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec2 aParams;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
out vec2 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutline = aOutline;
    vParams = aParams;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Glyphs are distance fields: 0.5 is the outline of the letter, smaller values lie outside it.
constexpr const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uAtlas;
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
in vec2 vParams;
out vec4 oColor;
void main() {
    int mode = int(vParams.x + 0.5);
    if (mode == 0) {
        oColor = vColor;
        return;
    }
    if (mode == 1) {
        float d = texture(uAtlas, vUv).r;
        float w = max(fwidth(d) * 0.75, 0.01);
        float fill = smoothstep(0.5 - w, 0.5 + w, d);
        float ring = vOutline.a > 0.0 ? smoothstep(vParams.y - w, vParams.y + w, d) : 0.0;
        vec3 rgb = mix(vOutline.rgb, vColor.rgb, fill);
        oColor = vec4(rgb, max(vColor.a * fill, vOutline.a * ring));
        return;
    }
    if (mode == 3) {
        oColor = texture(uAtlas, vUv) * vColor;
        return;
    }
    float r = length(vUv);
    float w = max(fwidth(r), 0.001);
    float a = 1.0 - smoothstep(1.0 - w, 1.0, r);
    if (vParams.y > 0.0) {
        a *= smoothstep(vParams.y - w, vParams.y, r);
    }
    oColor = vec4(vColor.rgb, vColor.a * a);
}
)";

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

UiBatch::UiBatch(const TextAtlas& atlas) : atlas_(atlas), program_(kVertex, kFragment) {
    screenUniform_ = program_.uniform("uScreen");
    program_.Use();
    glUniform1i(program_.uniform("uAtlas"), 0);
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

long UiBatch::Draw(Vec2 screen, int& drawCalls) {
    if (vertices_.empty()) {
        return 0;
    }
    program_.Use();
    glUniform2f(screenUniform_, screen.x, screen.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_.texture());
    glBindVertexArray(vao_);
    const long bytes =
        buffer_.Upload(vertices_.data(), static_cast<long>(vertices_.size() * sizeof(Vertex)));
    // One call for everything between pictures, one for each picture.
    size_t from = 0;
    const auto drawTo = [&](size_t to) {
        if (to > from) {
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(from), static_cast<GLsizei>(to - from));
            ++drawCalls;
        }
        from = to;
    };
    for (const PictureRun& run : pictures_) {
        drawTo(run.first);
        glBindTexture(GL_TEXTURE_2D, run.texture);
        drawTo(run.first + 6);
        glBindTexture(GL_TEXTURE_2D, atlas_.texture());
    }
    drawTo(vertices_.size());
    glBindVertexArray(0);
    return bytes;
}

}  // namespace engine
