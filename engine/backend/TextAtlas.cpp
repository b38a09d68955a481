#include "engine/backend/TextAtlas.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace engine {
namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kAtlasHeight = 1024;

std::vector<unsigned char> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read the font " + path.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the game writes: Latin-1, and the arrows and marks of the widgets.
std::vector<uint32_t> CodePoints() {
    std::vector<uint32_t> points;
    for (uint32_t c = 32; c < 127; ++c) {
        points.push_back(c);
    }
    for (uint32_t c = 160; c < 256; ++c) {
        points.push_back(c);
    }
    for (uint32_t c : {0x2013u, 0x2014u, 0x2019u, 0x201Cu, 0x201Du, 0x2026u, 0x2190u, 0x2192u,
                       0x25B2u, 0x25BCu, 0x2605u, 0x2713u, 0x00D7u}) {
        points.push_back(c);
    }
    return points;
}

}  // namespace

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
    uint32_t cp = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        const unsigned char next = byte(at);
        if ((next & 0xC0) != 0x80) {
            return '?';
        }
        cp = (cp << 6) | (next & 0x3F);
        ++at;
    }
    return cp;
}

TextAtlas::TextAtlas(const std::filesystem::path& fontFile) {
    const std::vector<unsigned char> data = ReadFile(fontFile);
    stbtt_fontinfo font;
    if (data.empty() ||
        !stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        throw std::runtime_error("not a font: " + fontFile.string());
    }
    const float scale = stbtt_ScaleForMappingEmToPixels(&font, kBakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    ascent_ = static_cast<float>(ascent) * scale;
    descent_ = static_cast<float>(-descent) * scale;

    std::vector<unsigned char> pixels(static_cast<size_t>(kAtlasWidth) * kAtlasHeight, 0);
    int penX = 1, penY = 1, rowHeight = 0;
    const float distanceScale = 128.0f / static_cast<float>(kPadding);
    for (const uint32_t cp : CodePoints()) {
        if (stbtt_FindGlyphIndex(&font, static_cast<int>(cp)) == 0 && cp != ' ') {
            continue;
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, static_cast<int>(cp), &advance, &bearing);
        Glyph g;
        g.advance = static_cast<float>(advance) * scale;
        int w = 0, h = 0, xo = 0, yo = 0;
        unsigned char* sdf = stbtt_GetCodepointSDF(&font, scale, static_cast<int>(cp), kPadding,
                                                   128, distanceScale, &w, &h, &xo, &yo);
        if (sdf) {
            if (penX + w + 1 > kAtlasWidth) {
                penX = 1;
                penY += rowHeight + 1;
                rowHeight = 0;
            }
            if (penY + h + 1 > kAtlasHeight) {
                stbtt_FreeSDF(sdf, nullptr);
                break;
            }
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    pixels[static_cast<size_t>(penY + y) * kAtlasWidth + penX + x] = sdf[y * w + x];
                }
            }
            stbtt_FreeSDF(sdf, nullptr);
            g.u0 = static_cast<float>(penX) / kAtlasWidth;
            g.v0 = static_cast<float>(penY) / kAtlasHeight;
            g.u1 = static_cast<float>(penX + w) / kAtlasWidth;
            g.v1 = static_cast<float>(penY + h) / kAtlasHeight;
            g.width = static_cast<float>(w);
            g.height = static_cast<float>(h);
            g.xOffset = static_cast<float>(xo);
            g.yOffset = static_cast<float>(yo);
            penX += w + 1;
            rowHeight = std::max(rowHeight, h);
        }
        glyphs_[cp] = g;
    }
    if (auto it = glyphs_.find('?'); it != glyphs_.end()) {
        missing_ = it->second;
    }

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasWidth, kAtlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                 pixels.data());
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
