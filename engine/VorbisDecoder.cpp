// The Ogg Vorbis reader: stb_vorbis, compiled here once for the whole game.
#include <cstdint>
#include <cstdlib>
#include <vector>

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

namespace {

// stb_vorbis frees what it took from the heap only when a stream opens: one whose set-up fails
// half-way would leak it. Given memory of its own it takes nothing else, and that memory goes
// when the decode ends, whatever happened; a stream that needs more is tried again with more.
constexpr int kDecoderMemory[] = {256 << 10, 1 << 20, 4 << 20, 16 << 20};
// Ten minutes of stereo at 48 kHz: a few bytes must not unpack into gigabytes.
constexpr size_t kMaxSamples = 10 * 60 * 48000 * 2;

}  // namespace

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
    for (const int memory : kDecoderMemory) {
        std::vector<char> arena(static_cast<size_t>(memory));
        stb_vorbis_alloc alloc{arena.data(), memory};
        int openError = 0;
        stb_vorbis* stream =
            stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                   static_cast<int>(bytes.size()), &openError, &alloc);
        if (!stream) {
            if (openError == VORBIS_outofmem) {
                continue;
            }
            return fail("not an Ogg Vorbis stream this decoder reads");
        }
        const stb_vorbis_info info = stb_vorbis_get_info(stream);
        if (info.channels != 1 && info.channels != 2) {
            stb_vorbis_close(stream);
            return fail("only mono and stereo play");
        }
        if (info.sample_rate <= 0 || info.sample_rate > INT32_MAX) {
            stb_vorbis_close(stream);
            return fail("no sample rate");
        }
        auto clip = std::make_shared<AudioClip>();
        clip->name = std::move(name);
        clip->sampleRate = static_cast<int>(info.sample_rate);
        clip->channels = info.channels;
        short block[4096];
        for (;;) {
            const int frames =
                stb_vorbis_get_frame_short_interleaved(stream, info.channels, block, 4096);
            if (frames <= 0) {
                break;
            }
            const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(info.channels);
            if (clip->samples.size() + count > kMaxSamples) {
                stb_vorbis_close(stream);
                return fail("longer than ten minutes");
            }
            clip->samples.insert(clip->samples.end(), block, block + count);
        }
        stb_vorbis_close(stream);
        return clip;
    }
    return fail("needs more decoder memory than a clip of this game may");
}

}  // namespace engine
