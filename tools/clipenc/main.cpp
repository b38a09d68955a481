// Encodes every WAV clip of a folder as Ogg Vorbis into another folder, for builds where the
// download size counts. A clip whose encoding is newer than its WAV is left as it is.
//   clipenc WAV_FOLDER OGG_FOLDER [QUALITY]     (QUALITY from -0.1 to 1, default 0.2)
#include <vorbis/vorbisenc.h>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: clipenc WAV_FOLDER OGG_FOLDER [QUALITY]\n";
        return 2;
    }
    const fs::path from = argv[1];
    const fs::path to = argv[2];
    const float quality = argc == 4 ? std::strtof(argv[3], nullptr) : 0.2f;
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
            std::string loopTag;
            if (entry.path().stem().string().starts_with("bg_sound_")) {
                loopTag = WrapLoop(clip);
            }
            if (!Encode(*clip, target, quality, loopTag)) {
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
