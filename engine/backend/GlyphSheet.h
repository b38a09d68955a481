#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {

// One glyph in the atlas: its texture square and how it sits on the baseline, in pixels of the
// size it was baked at.
struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float width = 0, height = 0;
    float xOffset = 0, yOffset = 0;  // from the pen to the top left, y down
    float advance = 0;
};

// The font's glyphs as signed distance fields on one picture, without any GL: baked from the
// font (slow: a good part of start-up), or read back from a file baked beforehand.
struct GlyphSheet {
    static constexpr float kBakeSize = 48.0f;  // pixels of the em the glyphs are baked at
    static constexpr int kPadding = 6;         // pixels of distance around each glyph
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 1024;

    std::unordered_map<uint32_t, Glyph> glyphs;
    float ascent = 0, descent = 0;
    std::vector<unsigned char> pixels;  // kWidth × kHeight, one byte each, rows from the top

    // Throws std::runtime_error when the font cannot be read.
    static GlyphSheet Bake(const std::filesystem::path& fontFile);
    // Empty when the file is missing, damaged or baked with other settings.
    static std::optional<GlyphSheet> Load(const std::filesystem::path& file);
    // Written beside and then renamed, so a reader never sees half a file. False on failure.
    bool Save(const std::filesystem::path& file) const;
    // Where the baked sheet of a font lives: beside it.
    static std::filesystem::path BakedFileOf(const std::filesystem::path& fontFile);
};

}  // namespace engine
