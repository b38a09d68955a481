#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/backend/GlProgram.h"

namespace engine {

// The pictures that images show, by content path ("Previews/Map1" is Previews/Map1.png in the
// content folder, else in the generated one, there also as Previews/Map1.jpg), each read and
// uploaded once. A picture that is missing or unreadable is said once and drawn as the image's
// plain colour.
class PictureCache {
public:
    PictureCache(std::filesystem::path contentRoot, std::filesystem::path generatedRoot);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The texture, or 0 when there is none.
    GLuint Find(std::string_view path);

private:
    GLuint Load(const std::string& path) const;

    std::filesystem::path contentRoot_;
    std::filesystem::path generatedRoot_;
    std::map<std::string, GLuint, std::less<>> textures_;
};

}  // namespace engine
