#include "engine/backend/PictureCache.h"

// Private to this file, as the text atlas does with its font reader, so the browser build needs
// no library of it and the desktop's stb library does not clash.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

#include <system_error>
#include <utility>

#include "engine/Console.h"

namespace engine {

PictureCache::PictureCache(std::filesystem::path contentRoot, std::filesystem::path generatedRoot)
    : contentRoot_(std::move(contentRoot)), generatedRoot_(std::move(generatedRoot)) {}

PictureCache::~PictureCache() {
    for (const auto& [path, texture] : textures_) {
        if (texture != 0) {
            glDeleteTextures(1, &texture);
        }
    }
}

GLuint PictureCache::Find(std::string_view path) {
    if (path.empty()) {
        return 0;
    }
    if (auto it = textures_.find(path); it != textures_.end()) {
        return it->second;
    }
    const std::string key(path);
    const GLuint texture = Load(key);
    textures_.emplace(key, texture);
    return texture;
}

GLuint PictureCache::Load(const std::string& path) const {
    // A content path never leaves its folders.
    const std::filesystem::path relative = std::filesystem::path(path + ".png").lexically_normal();
    if (relative.is_absolute() || relative.empty() || *relative.begin() == "..") {
        Console::Warning("Picture " + path + " is not a path inside the content");
        return 0;
    }
    std::filesystem::path file = contentRoot_ / relative;
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file, ignored) && !generatedRoot_.empty()) {
        file = generatedRoot_ / relative;
        // A build that counts its download size packs opaque pictures as JPEG instead.
        if (!std::filesystem::is_regular_file(file, ignored)) {
            file.replace_extension(".jpg");
        }
    }
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        Console::Warning("Picture " + path + " could not be read; its image shows a plain colour");
        return 0;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows come from the top; the batch's picture corners read them that way.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    stbi_image_free(pixels);
    return texture;
}

}  // namespace engine
