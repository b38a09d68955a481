#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Math.h"
#include "engine/UI.h"
#include "engine/backend/GlProgram.h"
#include "engine/backend/PictureDigest.h"
#include "engine/backend/TextAtlas.h"

namespace engine {

// Everything drawn flat on the screen in one frame, in painter's order: rectangles, discs, text
// and pictures, gathered into one vertex list sent once and drawn with a call for each run of one
// kind. Positions are screen pixels with the origin at the bottom left.
class UiBatch {
public:
    explicit UiBatch(const TextAtlas& atlas);
    ~UiBatch();
    UiBatch(const UiBatch&) = delete;
    UiBatch& operator=(const UiBatch&) = delete;

    void Clear() {
        vertices_.clear();
        pictures_.clear();
    }
    void Rect(const ScreenRect& rect, Color color);
    // A picture (a texture whose rows run from the top) filling the rectangle, tinted.
    void Picture(const ScreenRect& rect, GLuint texture, Color tint);
    // A filled disc, or a ring when `inner` (a fraction of the radius) is above 0.
    void Disc(Vec2 centre, float radius, Color color, float inner = 0.0f);
    // A line of text centred on `centre`, `size` pixels per em, with an optional outline.
    void Text(std::string_view utf8, Vec2 centre, float size, Color color,
              Color outline = {0, 0, 0, 0});
    // The size at which the text fits `width`, at most `size`.
    float FitSize(std::string_view utf8, float size, float width) const;
    const TextAtlas& atlas() const { return atlas_; }

    // Sends the frame's vertices and draws them, adding its calls to drawCalls; returns the
    // bytes uploaded.
    long Draw(Vec2 screen, int& drawCalls);
    // What this frame's flat pass draws, into the frame's digest.
    void AddTo(PictureDigest& digest) const;

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t color[4];
        uint8_t outline[4];
        float mode, param;
    };
    void Quad(ScreenRect r, float u0, float v0, float u1, float v1, Color color, Color outline,
              float mode, float param);

    struct Program {
        std::unique_ptr<GlProgram> program;
        bool ready = false;  // its uniforms found and the atlas's unit set
        GLint screen = -1;
        Vec2 screenSet{0.0f};
    };
    Program& ProgramFor(int mode);
    int ModeAt(size_t vertex) const;
    void Order();

    const TextAtlas& atlas_;
    std::array<Program, 4> programs_;  // solid, glyph, disc, picture
    StreamBuffer buffer_{GL_ARRAY_BUFFER};
    GLuint vao_ = 0;
    std::vector<Vertex> vertices_;
    // Where the vertices of each picture begin; the text atlas is bound everywhere else.
    struct PictureRun {
        size_t first;
        GLuint texture;
    };
    std::vector<PictureRun> pictures_;
    // The quads as they are drawn: in runs of one kind and texture, each one call.
    struct Run {
        int mode;
        GLuint texture;
        ScreenRect bounds;
        size_t first;
        size_t count;
    };
    std::vector<Run> runs_;
    std::vector<int> runOf_;  // each quad's run, in the order they came
    std::vector<Vertex> ordered_;
};

}  // namespace engine
