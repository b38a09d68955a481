/*
 * Packs a font's characters into one distance-field picture, and stores and restores that picture
 * as a binary file. Bake reads the font, turns each listed character into a small bitmap and
 * places the bitmaps in rows, left to right and top to bottom, noting each one's place in the
 * glyph map. Save writes a header, the glyph records and the used rows of pixels; Load reads them
 * back in that order and refuses a file whose header does not match the constants compiled in. The
 * structures go to disk as raw memory, so a change to their fields changes the file format.
 */
#include "engine/backend/GlyphSheet.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace engine {
namespace {

constexpr std::array<char, 8> kMagic = {'P', 'L', 'G', 'L', 'Y', 'P', 'H', '1'};

// Gives an empty vector for a missing, empty, unseekable or partly read file alike. Bake throws on
// that, and Load fails at its header, so neither works on half the data.
std::vector<unsigned char> ReadFile(const std::filesystem::path& path) {
    // In one read: the browser's file system pays for every call, and a stream's copies go
    // byte by byte in a build made for size.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return {};
    }
    std::vector<unsigned char> data;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        // ftell gives -1 on failure, which the test for a positive size also turns away before the
        // cast to size_t.
        const long size = std::ftell(file);
        if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
            data.resize(static_cast<size_t>(size));
            if (std::fread(data.data(), 1, data.size(), file) != data.size()) {
                data.clear();
            }
        }
    }
    std::fclose(file);
    return data;
}

// What the game writes: Latin-1, and the arrows and marks of the widgets.
std::vector<uint32_t> CodePoints() {
    // The order matters when the picture fills up: Bake stops at the first character that does not
    // fit, so those listed earlier are the ones kept.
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

// The fixed header: the settings the sheet was baked with, so a sheet of other settings is
// baked again rather than drawn wrong.
struct Header {
    std::array<char, 8> magic = kMagic;
    float bakeSize = GlyphSheet::kBakeSize;
    int32_t padding = GlyphSheet::kPadding;
    int32_t width = GlyphSheet::kWidth;
    int32_t height = GlyphSheet::kHeight;
    // Counted from the top of the picture. If the lowest glyph ends at row 300, 300 × 1024 bytes
    // follow the records, and Load leaves the rest zero.
    int32_t rows = 0;  // pixel rows stored; those below are empty
    int32_t glyphs = 0;
    float ascent = 0, descent = 0;
};

// One map entry as stored: a 4-byte code point and nine floats, 40 bytes with no gaps, so no stray
// padding bytes reach the file.
struct GlyphRecord {
    uint32_t codePoint = 0;
    Glyph glyph;
};

// Walks through the bytes of a file with a bounds check on each read. It keeps a reference, so the
// vector must outlive it, and Read copies raw bytes, so T must be trivially copyable.
class Reader {
public:
    explicit Reader(const std::vector<unsigned char>& data) : data_(data) {}
    template <typename T>
    bool Read(T& value) {
        return ReadBytes(&value, sizeof value);
    }
    bool ReadBytes(void* to, size_t n) {
        // at_ never passes the size, so the subtraction cannot wrap round. A read that does not
        // fit copies nothing and leaves the position where it was.
        if (data_.size() - at_ < n) {
            return false;
        }
        std::memcpy(to, data_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool atEnd() const { return at_ == data_.size(); }

private:
    const std::vector<unsigned char>& data_;
    size_t at_ = 0;
};

}  // namespace

GlyphSheet GlyphSheet::Bake(const std::filesystem::path& fontFile) {
    const std::vector<unsigned char> data = ReadFile(fontFile);
    stbtt_fontinfo font;
    // The empty test comes first, as the font reader would otherwise look into a buffer that has
    // no bytes. The font info keeps pointing into data, which therefore has to live until the last
    // glyph is baked.
    if (data.empty() ||
        !stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        throw std::runtime_error("cannot read the font " + fontFile.string());
    }
    GlyphSheet sheet;
    // Turns font units into pixels of the bake size. With 2048 units to the em the scale is 48 /
    // 2048, so an advance of 1024 units becomes 24 pixels.
    const float scale = stbtt_ScaleForMappingEmToPixels(&font, kBakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    sheet.ascent = static_cast<float>(ascent) * scale;
    // The font gives the descent as a negative number below the baseline; the sheet keeps it as a
    // positive distance.
    sheet.descent = static_cast<float>(-descent) * scale;

    sheet.pixels.assign(static_cast<size_t>(kWidth) * kHeight, 0);
    int penX = 1, penY = 1, rowHeight = 0;
    // The outline has the value 128 and each pixel away from it changes that by 128 / 6, about
    // 21.3, so the value reaches 0 just at the outer edge of the padding.
    const float distanceScale = 128.0f / static_cast<float>(kPadding);
    for (const uint32_t cp : CodePoints()) {
        // Index 0 is the font's "missing" glyph, so such a character is left out of the map. The
        // space is let through because its advance is needed.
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
        // A character without an outline, such as the space, gives no bitmap. It is still stored,
        // with its advance and an empty rectangle.
        if (sdf) {
            // Starts a new row when the glyph and its one-pixel gap do not fit. At penX 980 a
            // width of 43 ends at 1024 and stays; a width of 44 would need 1025 and wraps. The new
            // row begins below the tallest glyph of the old one.
            if (penX + w + 1 > kWidth) {
                penX = 1;
                penY += rowHeight + 1;
                rowHeight = 0;
            }
            if (penY + h + 1 > kHeight) {
                stbtt_FreeSDF(sdf, nullptr);
                break;
            }
            // Copied row by row because the bitmap's rows are w bytes apart and the sheet's are
            // kWidth apart.
            for (int y = 0; y < h; ++y) {
                std::memcpy(&sheet.pixels[static_cast<size_t>(penY + y) * kWidth + penX],
                            sdf + static_cast<size_t>(y) * w, static_cast<size_t>(w));
            }
            stbtt_FreeSDF(sdf, nullptr);
            g.u0 = static_cast<float>(penX) / kWidth;
            g.v0 = static_cast<float>(penY) / kHeight;
            g.u1 = static_cast<float>(penX + w) / kWidth;
            g.v1 = static_cast<float>(penY + h) / kHeight;
            g.width = static_cast<float>(w);
            g.height = static_cast<float>(h);
            g.xOffset = static_cast<float>(xo);
            g.yOffset = static_cast<float>(yo);
            penX += w + 1;
            rowHeight = std::max(rowHeight, h);
        }
        sheet.glyphs[cp] = g;
    }
    return sheet;
}

std::optional<GlyphSheet> GlyphSheet::Load(const std::filesystem::path& file) {
    const std::vector<unsigned char> data = ReadFile(file);
    Reader in(data);
    Header header;
    // A header that could not be read keeps its defaults, which match all these settings, so the
    // result of Read must be tested too. The limit on rows keeps the pixel read below inside the
    // sheet's buffer.
    if (!in.Read(header) || header.magic != kMagic || header.bakeSize != kBakeSize ||
        header.padding != kPadding || header.width != kWidth || header.height != kHeight ||
        header.rows < 0 || header.rows > kHeight || header.glyphs < 0) {
        return std::nullopt;
    }
    GlyphSheet sheet;
    sheet.ascent = header.ascent;
    sheet.descent = header.descent;
    // The glyph count is not trusted for any allocation: one that is too large ends at the first
    // record the file cannot fill.
    for (int32_t i = 0; i < header.glyphs; ++i) {
        GlyphRecord record;
        if (!in.Read(record)) {
            return std::nullopt;
        }
        sheet.glyphs[record.codePoint] = record.glyph;
    }
    sheet.pixels.assign(static_cast<size_t>(kWidth) * kHeight, 0);
    // Bytes left over count as damage, just as missing ones do.
    if (!in.ReadBytes(sheet.pixels.data(), static_cast<size_t>(header.rows) * kWidth) ||
        !in.atEnd()) {
        return std::nullopt;
    }
    return sheet;
}

bool GlyphSheet::Save(const std::filesystem::path& file) const {
    Header header;
    header.ascent = ascent;
    header.descent = descent;
    header.glyphs = static_cast<int32_t>(glyphs.size());
    for (const auto& [cp, g] : glyphs) {
        // v1 is the glyph's bottom edge as a fraction of the height; adding 0.5 rounds to the
        // nearest row. A glyph ending at row 51 has v1 = 51 / 1024 and gives 51 again.
        header.rows = std::max(header.rows, static_cast<int32_t>(g.v1 * kHeight + 0.5f));
    }
    // Keeps the write below from running past the end of a pixel buffer that is too small for its
    // glyphs.
    if (pixels.size() < static_cast<size_t>(header.rows) * kWidth) {
        return false;
    }
    std::vector<GlyphRecord> records;
    for (const auto& [cp, g] : glyphs) {
        records.push_back({cp, g});
    }
    // Sorted, so the same font bakes to the same bytes.
    std::sort(records.begin(), records.end(),
              [](const GlyphRecord& a, const GlyphRecord& b) { return a.codePoint < b.codePoint; });
    std::filesystem::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(records.data()),
                  static_cast<std::streamsize>(records.size() * sizeof(GlyphRecord)));
        out.write(reinterpret_cast<const char*>(pixels.data()),
                  static_cast<std::streamsize>(header.rows) * kWidth);
        // Also catches a file that could not be opened, since the earlier writes on a failed
        // stream do nothing. The braces close the stream before the rename.
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, file, error);
    return !error;
}

std::filesystem::path GlyphSheet::BakedFileOf(const std::filesystem::path& fontFile) {
    std::filesystem::path baked = fontFile;
    baked.replace_extension(".glyphs");
    return baked;
}

}  // namespace engine
