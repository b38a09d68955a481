// Writes every PNG picture of a folder as a JPEG into another folder, for builds where the
// download size counts; the game reads either. Pictures with see-through pixels stay PNG.
//   picpack PNG_FOLDER JPEG_FOLDER [QUALITY]     (QUALITY from 1 to 100, default 80)
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: picpack PNG_FOLDER JPEG_FOLDER [QUALITY]\n";
        return 2;
    }
    const fs::path from = argv[1];
    const fs::path to = argv[2];
    // Without the third argument the quality is 80.
    const int quality = argc == 4 ? std::atoi(argv[3]) : 80;
    fs::create_directories(to);
    uintmax_t pngBytes = 0, jpegBytes = 0;
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(from)) {
        if (entry.path().extension() != ".png") {
            continue;
        }
        int width = 0, height = 0, channels = 0;
        // Asking for 4 channels gives every picture the same RGBA layout whatever the file holds,
        // and one stored without alpha gets 255 throughout, so it counts as opaque below.
        unsigned char* pixels = stbi_load(entry.path().c_str(), &width, &height, &channels, 4);
        if (!pixels) {
            std::cerr << "picpack: cannot read " << entry.path().string() << '\n';
            return 1;
        }
        bool opaque = true;
        // Starts at the first alpha byte and steps one pixel at a time: a 2 by 1 picture has 8
        // bytes, and 3 and 7 are tested. A single value under 255 is enough to keep the PNG.
        for (size_t i = 3; i < static_cast<size_t>(width) * height * 4; i += 4) {
            opaque = opaque && pixels[i] == 255;
        }
        if (!opaque) {
            stbi_image_free(pixels);
            // Overwriting lets a repeated run replace its earlier copy, where copy_file would
            // otherwise throw. A copied picture is left out of the count and both byte totals.
            fs::copy_file(entry.path(), to / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
            continue;
        }
        const fs::path target = to / entry.path().stem().concat(".jpg");
        // The JPEG writer skips the fourth byte of each pixel, so the RGBA buffer can be passed as
        // it is.
        const bool written = stbi_write_jpg(target.c_str(), width, height, 4, pixels, quality) != 0;
        stbi_image_free(pixels);
        if (!written) {
            std::cerr << "picpack: cannot write " << target.string() << '\n';
            return 1;
        }
        pngBytes += entry.file_size();
        jpegBytes += fs::file_size(target);
        ++pictures;
    }
    std::printf("picpack: %d pictures, %.2f MB of PNG as %.2f MB of JPEG\n", pictures,
                pngBytes / 1e6, jpegBytes / 1e6);
    return 0;
}
