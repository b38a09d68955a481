// Bakes the UI font's glyph sheet once at build time, so the game does not spend its start-up
// drawing signed distance fields: atlasbake FONT OUT.

#include <cstdio>
#include <exception>

#include "engine/backend/GlyphSheet.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: atlasbake FONT OUT\n");
        return 2;
    }
    try {
        const engine::GlyphSheet sheet = engine::GlyphSheet::Bake(argv[1]);
        if (!sheet.Save(argv[2])) {
            std::fprintf(stderr, "atlasbake: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "atlasbake: %s\n", e.what());
        return 1;
    }
    return 0;
}
