#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <GLES3/gl3.h>

#include "engine/backend/GlyphSheet.h"

namespace engine {

// The font's glyphs as signed distance fields in one texture, so text stays sharp at every size
// and can carry an outline. Latin-1 and a few symbols; the sheet baked beside the font is used
// when there is one, and the font is baked on the spot only when there is not.
class TextAtlas {
public:
    // Throws std::runtime_error when the font cannot be read.
    explicit TextAtlas(const std::filesystem::path& fontFile);
    // No glyphs until Load: text draws as nothing.
    TextAtlas() = default;
    ~TextAtlas();
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;

    static constexpr float kBakeSize = GlyphSheet::kBakeSize;
    static constexpr int kPadding = GlyphSheet::kPadding;

    GLuint texture() const { return texture_; }
    // The glyph of a code point, or of '?' when the font lacks it.
    const Glyph& Find(uint32_t codePoint) const;
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    // Width in pixels at `size` pixels per em.
    float Measure(std::string_view utf8, float size) const;
    // Reads the font, in place of the glyphs read before. Throws std::runtime_error when the
    // font cannot be read, and then keeps what it had.
    void Load(const std::filesystem::path& fontFile);

private:
    std::unordered_map<uint32_t, Glyph> glyphs_;
    Glyph missing_;
    float ascent_ = 0, descent_ = 0;
    GLuint texture_ = 0;
};

// Decodes the next code point of UTF-8 text and moves past it; malformed bytes read as '?'.
uint32_t NextCodePoint(std::string_view text, size_t& at);

}  // namespace engine
