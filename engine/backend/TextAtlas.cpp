/*
 * Turns UTF-8 text into glyph metrics and widths, and owns the texture the glyphs are drawn from.
 * Load fills the glyph table and the texture from one sheet, so texture coordinates and pixels
 * match. Measure steps through a string with NextCodePoint and sums the advances Find returns.
 * Load and the destructor call GL, so they need a current context.
 */
#include "engine/backend/TextAtlas.h"

#include <optional>
#include <utility>

namespace engine {

uint32_t NextCodePoint(std::string_view text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80) {
        return lead;
    }
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || at + extra > text.size()) {
        return '?';
    }
    // The mask keeps the lead's payload bits: E2 96 B2 has extra 2, starts at 2, then becomes 0x96
    // and 0x25B2.
    uint32_t cp = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        const unsigned char next = byte(at);
        if ((next & 0xC0) != 0x80) {
            // The offending byte stays unread, so the next call decodes it as a lead.
            return '?';
        }
        cp = (cp << 6) | (next & 0x3F);
        ++at;
    }
    return cp;
}

TextAtlas::TextAtlas(const std::filesystem::path& fontFile) {
    Load(fontFile);
}

void TextAtlas::Load(const std::filesystem::path& fontFile) {
    std::optional<GlyphSheet> baked = GlyphSheet::Load(GlyphSheet::BakedFileOf(fontFile));
    GlyphSheet sheet = baked ? std::move(*baked) : GlyphSheet::Bake(fontFile);
    // Members change only after the sheet is read, so a throw above leaves the old glyphs.
    glyphs_ = std::move(sheet.glyphs);
    ascent_ = sheet.ascent;
    descent_ = sheet.descent;
    missing_ = Glyph{};
    if (auto it = glyphs_.find('?'); it != glyphs_.end()) {
        missing_ = it->second;
    }

    if (texture_ == 0) {
        glGenTextures(1, &texture_);
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Rows are tightly packed single bytes; GL's default alignment is 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphSheet::kWidth, GlyphSheet::kHeight, 0, GL_RED,
                 GL_UNSIGNED_BYTE, sheet.pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

TextAtlas::~TextAtlas() {
    glDeleteTextures(1, &texture_);
}

const Glyph& TextAtlas::Find(uint32_t codePoint) const {
    const auto it = glyphs_.find(codePoint);
    return it != glyphs_.end() ? it->second : missing_;
}

float TextAtlas::Measure(std::string_view utf8, float size) const {
    float width = 0.0f;
    for (size_t at = 0; at < utf8.size();) {
        width += Find(NextCodePoint(utf8, at)).advance;
    }
    return width * size / kBakeSize;
}

}  // namespace engine
