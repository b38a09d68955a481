// The Ogg Vorbis reader: stb_vorbis, compiled here once for the whole game.
#include <cstdlib>

#include "engine/Audio.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_vorbis.h>
#pragma GCC diagnostic pop

namespace engine {

AudioClipPtr DecodeVorbis(std::string_view bytes, std::string name, std::string* error) {
    auto fail = [&](const char* reason) -> AudioClipPtr {
        if (error) {
            *error = reason;
        }
        return nullptr;
    };
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        return fail("too large for an Ogg Vorbis clip");
    }
    int channels = 0, sampleRate = 0;
    short* decoded = nullptr;
    const int frames =
        stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                 static_cast<int>(bytes.size()), &channels, &sampleRate, &decoded);
    if (frames < 0 || decoded == nullptr) {
        std::free(decoded);
        return fail("not an Ogg Vorbis stream this decoder reads");
    }
    if (channels != 1 && channels != 2) {
        std::free(decoded);
        return fail("only mono and stereo play");
    }
    if (sampleRate <= 0) {
        std::free(decoded);
        return fail("no sample rate");
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    clip->channels = channels;
    clip->samples.assign(decoded, decoded + static_cast<size_t>(frames) * channels);
    std::free(decoded);
    return clip;
}

}  // namespace engine
