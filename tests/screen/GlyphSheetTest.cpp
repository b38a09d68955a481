/*
 * Checks that the glyph sheet made by the build equals one baked from the font at run time, and
 * that Load turns down files that are damaged or absent. The first test compares the two sheets
 * through ExpectSameSheet. The second saves one good sheet, reads its bytes and loads altered
 * copies of them.
 */
#include "engine/backend/GlyphSheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kFont = fs::path(POWERLANE_TEST_GENERATED_DIR) / "Fonts/DejaVuSans-Bold.ttf";

void ExpectSameSheet(const engine::GlyphSheet& a, const engine::GlyphSheet& b) {
    EXPECT_EQ(a.ascent, b.ascent);
    EXPECT_EQ(a.descent, b.descent);
    // The loop below looks up only a's glyphs in b, so equal sizes are what rules out extra glyphs
    // in b.
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    for (const auto& [cp, g] : a.glyphs) {
        const auto it = b.glyphs.find(cp);
        ASSERT_NE(it, b.glyphs.end()) << cp;
        // Compares raw bytes, so values must agree to the last bit, and padding in the glyph type
        // would count too.
        EXPECT_EQ(0, std::memcmp(&g, &it->second, sizeof g)) << cp;
    }
    // Compared inside EXPECT_TRUE, so a mismatch does not print the whole pixel array.
    EXPECT_TRUE(a.pixels == b.pixels);
}

std::vector<char> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening the stream empties the file, so a short case keeps no tail from a longer one before it.
void Write(const fs::path& file, const std::vector<char>& bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

// The sheet the build bakes is what baking the font at start-up would give, and it is what the
// game reads: a stale or broken one would draw wrong letters.
TEST(GlyphSheetTest, BuiltSheetIsTheFontBakedNow) {
    const std::optional<engine::GlyphSheet> built =
        engine::GlyphSheet::Load(engine::GlyphSheet::BakedFileOf(kFont));
    ASSERT_TRUE(built.has_value());
    const engine::GlyphSheet baked = engine::GlyphSheet::Bake(kFont);
    // Keeps two equal but nearly empty sheets from passing.
    EXPECT_GT(baked.glyphs.size(), 190u);
    EXPECT_TRUE(baked.glyphs.count('A') && baked.glyphs.count(0x25BC));
    ExpectSameSheet(*built, baked);
}

// A damaged file is never drawn from: it reads as missing, and the font is baked instead.
TEST(GlyphSheetTest, DamagedFileReadsAsMissing) {
    const fs::path dir = fs::path(testing::TempDir()) / "glyph_sheet_test";
    fs::create_directories(dir);
    const fs::path good = dir / "good.glyphs";
    ASSERT_TRUE(engine::GlyphSheet::Bake(kFont).Save(good));
    // Without this, a Load that refuses everything would pass all the cases below.
    ASSERT_TRUE(engine::GlyphSheet::Load(good).has_value());
    EXPECT_FALSE(fs::exists(dir / "good.glyphs.partial"));
    const std::vector<char> bytes = Bytes(good);

    // The edits use fixed byte offsets, so a change to the file's header must be followed here.
    // One byte too few or too many must already be refused.
    const struct {
        const char* what;
        std::function<void(std::vector<char>&)> damage;
    } cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"cut in the header", [](auto& b) { b.resize(20); }},
        {"cut in the glyphs", [](auto& b) { b.resize(200); }},
        {"cut in the pixels", [](auto& b) { b.pop_back(); }},
        {"longer", [](auto& b) { b.push_back(0); }},
        {"other magic", [](auto& b) { b[0] = 'X'; }},
        {"other bake size", [](auto& b) { b[11] ^= 0x40; }},
        {"rows past the end", [](auto& b) { b[27] = 0x7f; }},
        {"negative glyph count", [](auto& b) { b[31] = static_cast<char>(0x80); }},
    };
    for (const auto& c : cases) {
        // Each case starts from the good bytes, so damage does not add up.
        std::vector<char> damaged = bytes;
        c.damage(damaged);
        const fs::path file = dir / "damaged.glyphs";
        Write(file, damaged);
        EXPECT_FALSE(engine::GlyphSheet::Load(file).has_value()) << c.what;
    }
    EXPECT_FALSE(engine::GlyphSheet::Load(dir / "none.glyphs").has_value());
    fs::remove_all(dir);
}

}  // namespace
