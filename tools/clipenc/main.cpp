// Encodes every WAV clip of a folder as Ogg Vorbis into another folder, for builds where the
// download size counts. A clip whose encoding is newer than its WAV is left as it is.
//   clipenc WAV_FOLDER OGG_FOLDER [QUALITY [RATE [LONGEST]]]
// QUALITY from -0.1 to 1 (default 0.2); a clip sampled faster than RATE (Hz) is resampled down
// to it first, which Vorbis rewards with far fewer bits than the quality setting alone; a clip
// longer than LONGEST seconds is cut there and faded out over its last two seconds.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/Audio.h"

namespace fs = std::filesystem;

namespace {

void WritePages(ogg_stream_state& stream, std::ofstream& out, bool flush) {
    ogg_page page;
    while ((flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) != 0) {
        out.write(reinterpret_cast<const char*>(page.header), page.header_len);
        out.write(reinterpret_cast<const char*>(page.body), page.body_len);
    }
}

// A loop's edges are coded without what lies beyond them and would tick at every wrap. It is
// coded with its own end before it and its own start after it instead, and the tag tells the
// decoder which frames are the loop.
std::string WrapLoop(engine::AudioClipPtr& clip) {
    const size_t frames = clip->frameCount();
    const size_t pad = std::min<size_t>(4096, frames);
    if (pad == 0) {
        return {};
    }
    auto wrapped = std::make_shared<engine::AudioClip>(*clip);
    const auto channels = static_cast<size_t>(clip->channels);
    const auto& x = clip->samples;
    wrapped->samples.assign(x.end() - static_cast<std::ptrdiff_t>(pad * channels), x.end());
    wrapped->samples.insert(wrapped->samples.end(), x.begin(), x.end());
    wrapped->samples.insert(wrapped->samples.end(), x.begin(),
                            x.begin() + static_cast<std::ptrdiff_t>(pad * channels));
    clip = wrapped;
    return std::to_string(pad) + " " + std::to_string(frames);
}

// The usual libvorbis sequence: headers, then the samples in blocks, then the end of stream.
bool Encode(const engine::AudioClip& clip, const fs::path& file, float quality,
            const std::string& loopTag) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, clip.channels, clip.sampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    if (!loopTag.empty()) {
        vorbis_comment_add_tag(&comment, engine::kVorbisLoopTag, loopTag.c_str());
    }
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial keeps the output the same from build to build.
    ogg_stream_init(&stream, 0x506c616e);

    std::ofstream out(file, std::ios::binary);
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    WritePages(stream, out, true);

    constexpr size_t kBlock = 4096;
    const size_t frames = clip.frameCount();
    for (size_t at = 0;; at += kBlock) {
        const size_t count = at < frames ? std::min(kBlock, frames - at) : 0;
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i) {
                for (int c = 0; c < clip.channels; ++c) {
                    buffer[c][i] = clip.samples[(at + i) * clip.channels + c] / 32768.0f;
                }
            }
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                WritePages(stream, out, false);
            }
        }
        if (count == 0) {
            break;
        }
    }
    WritePages(stream, out, true);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return static_cast<bool>(out.flush());
}

// Windowed-sinc resampling, its cut-off a little below the new Nyquist frequency so nothing
// folds back into the audible band.
engine::AudioClip Resample(const engine::AudioClip& clip, int rate) {
    engine::AudioClip out;
    out.name = clip.name;
    out.channels = clip.channels;
    out.sampleRate = rate;
    const double step = static_cast<double>(clip.sampleRate) / rate;
    const double cutoff = 0.9 / step;  // in cycles per source sample, times two
    constexpr int kTaps = 16;          // each side
    const double reach = kTaps * step;
    const auto frames = static_cast<int64_t>(clip.frameCount());
    const auto outFrames = static_cast<int64_t>(static_cast<double>(frames) / step);
    out.samples.resize(static_cast<size_t>(outFrames) * clip.channels);
    for (int64_t i = 0; i < outFrames; ++i) {
        const double centre = static_cast<double>(i) * step;
        const auto first = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(centre - reach)));
        const auto last = std::min<int64_t>(frames - 1, static_cast<int64_t>(centre + reach));
        for (int c = 0; c < clip.channels; ++c) {
            double sum = 0.0;
            for (int64_t j = first; j <= last; ++j) {
                const double x = static_cast<double>(j) - centre;
                const double t = x * cutoff * M_PI;
                const double sinc = std::abs(t) < 1e-9 ? 1.0 : std::sin(t) / t;
                const double window = 0.5 + 0.5 * std::cos(M_PI * x / reach);
                sum += clip.samples[static_cast<size_t>(j * clip.channels + c)] * sinc * window *
                       cutoff;
            }
            out.samples[static_cast<size_t>(i * clip.channels + c)] =
                static_cast<int16_t>(std::clamp(std::lround(sum), -32768L, 32767L));
        }
    }
    return out;
}

void Shorten(engine::AudioClip& clip, double longest) {
    const auto keep = static_cast<size_t>(longest * clip.sampleRate);
    if (clip.frameCount() <= keep) {
        return;
    }
    clip.samples.resize(keep * clip.channels);
    const size_t fade = std::min(keep, static_cast<size_t>(2 * clip.sampleRate));
    for (size_t i = 0; i < fade; ++i) {
        const double gain = static_cast<double>(i) / static_cast<double>(fade);
        for (int c = 0; c < clip.channels; ++c) {
            int16_t& sample = clip.samples[(keep - 1 - i) * clip.channels + c];
            sample = static_cast<int16_t>(std::lround(sample * gain));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 6) {
        std::cerr << "usage: clipenc WAV_FOLDER OGG_FOLDER [QUALITY [RATE [LONGEST]]]\n";
        return 2;
    }
    const fs::path from = argv[1];
    const fs::path to = argv[2];
    const float quality = argc >= 4 ? std::strtof(argv[3], nullptr) : 0.2f;
    const int rate = argc >= 5 ? std::atoi(argv[4]) : 0;
    const double longest = argc == 6 ? std::strtod(argv[5], nullptr) : 0.0;
    fs::create_directories(to);
    uintmax_t wavBytes = 0, oggBytes = 0;
    int clips = 0;
    for (const auto& entry : fs::directory_iterator(from)) {
        if (entry.path().extension() != ".wav") {
            continue;
        }
        const fs::path target = to / entry.path().stem().concat(".ogg");
        std::error_code ec;
        if (!fs::exists(target) || fs::last_write_time(target, ec) < entry.last_write_time()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            std::string error;
            engine::AudioClipPtr clip = engine::DecodeWav(bytes.str(), entry.path().stem(), &error);
            if (!clip) {
                std::cerr << "clipenc: " << entry.path().string() << ": " << error << '\n';
                return 1;
            }
            engine::AudioClip packed = *clip;
            if (longest > 0.0) {
                Shorten(packed, longest);
            }
            if (rate > 0 && packed.sampleRate > rate) {
                packed = Resample(packed, rate);
            }
            // The loop is wrapped last, so its tag counts the frames as they are coded.
            engine::AudioClipPtr coded = std::make_shared<engine::AudioClip>(std::move(packed));
            std::string loopTag;
            if (entry.path().stem().string().starts_with("bg_sound_")) {
                loopTag = WrapLoop(coded);
            }
            if (!Encode(*coded, target, quality, loopTag)) {
                std::cerr << "clipenc: cannot encode " << target.string() << '\n';
                fs::remove(target, ec);
                return 1;
            }
        }
        wavBytes += entry.file_size();
        oggBytes += fs::file_size(target);
        ++clips;
    }
    std::printf("clipenc: %d clips, %.1f MB of WAV as %.1f MB of Ogg Vorbis\n", clips,
                wavBytes / 1e6, oggBytes / 1e6);
    return 0;
}
