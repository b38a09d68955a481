// The Ogg Vorbis reader: stb_vorbis, compiled here once for the whole game.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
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
// The decoder sizes a codebook with (int) floor(pow(r, dimensions)), which a stream with many
// dimensions takes past the int range (undefined). Clamped at INT_MAX every comparison it makes
// with the entry count (below 2^24) comes out as exact arithmetic would have it.
#include <math.h>

#include <climits>
static double ClampedPow(double base, double exponent) {
    const double p = pow(base, exponent);
    return p > INT_MAX ? INT_MAX : p;
}
#define pow ClampedPow
#include <stb/stb_vorbis.h>
#undef pow
#pragma GCC diagnostic pop

namespace engine {

namespace {

// stb_vorbis frees what it took from the heap only when a stream opens: one whose set-up fails
// half-way would leak it. Given memory of its own it takes nothing else, and that memory goes
// when the decode ends, whatever happened; a stream that needs more is tried again with more.
constexpr int kDecoderMemory[] = {256 << 10, 1 << 20, 4 << 20, 16 << 20};
// Ten minutes of stereo at 48 kHz: a few bytes must not unpack into gigabytes.
constexpr size_t kMaxSamples = 10 * 60 * 48000 * 2;

// The stream's second packet, put together from its Ogg pages; empty when the pages end first.
std::string CommentPacket(std::string_view bytes) {
    std::string packets[2];
    int packet = 0;
    for (size_t at = 0; at + 27 <= bytes.size() && packet < 2;) {
        if (bytes.substr(at, 4) != "OggS") {
            return {};
        }
        const size_t segments = static_cast<unsigned char>(bytes[at + 26]);
        size_t body = at + 27 + segments;
        if (body > bytes.size()) {
            return {};
        }
        for (size_t i = 0; i < segments && packet < 2; ++i) {
            const size_t lacing = static_cast<unsigned char>(bytes[at + 27 + i]);
            if (body + lacing > bytes.size()) {
                return {};
            }
            packets[packet].append(bytes.substr(body, lacing));
            body += lacing;
            if (lacing < 255) {
                ++packet;
            }
        }
        at = body;
    }
    return packet >= 2 ? packets[1] : std::string();
}

uint32_t Le32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

// The decoder trusts the lengths in the comment header: a vendor length of 2^32 - 1 writes
// before its buffer, and a count it cannot allocate sends it through a null list on its way out.
// Every length must fit in the packet that holds it.
bool CommentsFit(std::string_view bytes) {
    const std::string packet = CommentPacket(bytes);
    size_t at = 7;  // packet type and "vorbis"
    auto length = [&](uint32_t& out) {
        if (at + 4 > packet.size()) {
            return false;
        }
        out = Le32(packet, at);
        at += 4;
        return true;
    };
    uint32_t vendor = 0, count = 0;
    if (!length(vendor) || vendor > packet.size() - at) {
        return false;
    }
    at += vendor;
    if (!length(count) || count > (packet.size() - at) / 4) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t comment = 0;
        if (!length(comment) || comment > packet.size() - at) {
            return false;
        }
        at += comment;
    }
    return true;
}

// A tag that does not fit the decoded frames is ignored: the clip plays as it was coded.
void KeepTaggedLoop(stb_vorbis* stream, AudioClip& clip) {
    const stb_vorbis_comment comments = stb_vorbis_get_comment(stream);
    const std::string prefix = std::string(kVorbisLoopTag) + "=";
    for (int i = 0; i < comments.comment_list_length; ++i) {
        const std::string_view entry(comments.comment_list[i]);
        if (!entry.starts_with(prefix)) {
            continue;
        }
        unsigned long long margin = 0, frames = 0;
        char rest = 0;
        const std::string value(entry.substr(prefix.size()));
        if (std::sscanf(value.c_str(), "%llu %llu%c", &margin, &frames, &rest) != 2 ||
            frames == 0 || margin > clip.frameCount() || frames > clip.frameCount() - margin) {
            return;
        }
        const auto channels = static_cast<size_t>(clip.channels);
        const auto from = clip.samples.begin() + static_cast<std::ptrdiff_t>(margin * channels);
        clip.samples =
            std::vector<int16_t>(from, from + static_cast<std::ptrdiff_t>(frames * channels));
        return;
    }
}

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
    if (!CommentsFit(bytes)) {
        return fail("not an Ogg Vorbis stream this decoder reads");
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
        KeepTaggedLoop(stream, *clip);
        stb_vorbis_close(stream);
        return clip;
    }
    return fail("needs more decoder memory than a clip of this game may");
}

}  // namespace engine
