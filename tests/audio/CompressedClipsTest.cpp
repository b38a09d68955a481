#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/Sound.h"
#include "engine/Audio.h"
#include "engine/Console.h"

namespace fs = std::filesystem;

namespace {

const fs::path kGenerated = POWERLANE_TEST_GENERATED_DIR;

// Over the seconds [from, to) of the clip, or all of it.
double Rms(const engine::AudioClip& clip, double from = 0.0, double to = 1e9) {
    const auto frame = [&clip](double t) {
        return std::min(clip.samples.size(),
                        static_cast<size_t>(std::max(t, 0.0) * clip.sampleRate * clip.channels));
    };
    double sum = 0.0;
    for (size_t i = frame(from); i < frame(to); ++i) {
        sum += static_cast<double>(clip.samples[i]) * clip.samples[i];
    }
    const size_t count = frame(to) - frame(from);
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) / 32768.0 : 0.0;
}

fs::path Encode(const std::string& folder, const std::string& settings) {
    const fs::path root =
        fs::temp_directory_path() / ("powerlane-" + folder + "-" + std::to_string(::getpid()));
    const std::string command = std::string(POWERLANE_CLIPENC " ") +
                                (kGenerated / "Sounds").string() + " " +
                                (root / "Sounds").string() + " " + settings + " > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return root;
}

}  // namespace

// The browser build ships every clip as Ogg Vorbis; the game finds the compressed clip where no
// WAV is, and it sounds like the original: same rate, channels and length, much the same level.
TEST(CompressedClips, EveryClipEncodedAndReadBackMatchesItsWav) {
    const fs::path root = Encode("ogg", "");
    int clips = 0;
    uintmax_t wavBytes = 0, oggBytes = 0;
    for (const auto& entry : fs::directory_iterator(kGenerated / "Sounds")) {
        if (entry.path().extension() != ".wav") {
            continue;
        }
        const std::string name = "Sounds/" + entry.path().stem().string();
        SCOPED_TRACE(name);
        engine::AudioClipPtr wav = engine::LoadAudioClip(kGenerated, name);
        engine::AudioClipPtr ogg = engine::LoadAudioClip(root, name);
        ASSERT_TRUE(wav);
        ASSERT_TRUE(ogg);
        EXPECT_EQ(ogg->name, wav->name);
        EXPECT_EQ(ogg->sampleRate, wav->sampleRate);
        EXPECT_EQ(ogg->channels, wav->channels);
        EXPECT_NEAR(ogg->length(), wav->length(), 0.01f);
        EXPECT_NEAR(Rms(*ogg), Rms(*wav), 0.15 * Rms(*wav));
        wavBytes += entry.file_size();
        oggBytes += fs::file_size(root / (name + ".ogg"));
        ++clips;
    }
    EXPECT_GT(clips, 10);
    EXPECT_LT(oggBytes, wavBytes / 4);
    std::error_code ec;
    fs::remove_all(root, ec);
}

// The page packs its clips smaller still, at the lowest quality: the music resampled to 16 kHz
// and cut to 32 s, the effects at 22 kHz. Each still sounds at its level; a long one ends at the
// cut, faded to silence.
TEST(CompressedClips, PackedForThePageEachClipKeepsItsLevelAndALongOneFadesOutAtTheCut) {
    struct Case {
        std::string settings;
        std::string prefix;  // of the clips it packs
        int rate;
        float longest;
    };
    const Case cases[] = {{"-0.1 16000 32", "bg_music_", 16000, 32.0f},
                          {"-0.1 22050", "sound_", 22050, 1e9f}};
    int cut = 0;
    for (const Case& c : cases) {
        const fs::path root = Encode("page-ogg", c.settings);
        for (const auto& entry : fs::directory_iterator(kGenerated / "Sounds")) {
            if (entry.path().extension() != ".wav" ||
                !entry.path().stem().string().starts_with(c.prefix)) {
                continue;
            }
            const std::string name = "Sounds/" + entry.path().stem().string();
            SCOPED_TRACE(name + " at " + c.settings);
            engine::AudioClipPtr wav = engine::LoadAudioClip(kGenerated, name);
            engine::AudioClipPtr ogg = engine::LoadAudioClip(root, name);
            ASSERT_TRUE(wav);
            ASSERT_TRUE(ogg);
            EXPECT_EQ(ogg->sampleRate, std::min(wav->sampleRate, c.rate));
            EXPECT_NEAR(ogg->length(), std::min(wav->length(), c.longest), 0.02f);
            const double body = std::min(wav->length(), 30.0f);
            EXPECT_NEAR(Rms(*ogg, 0.0, body), Rms(*wav, 0.0, body), 0.2 * Rms(*wav, 0.0, body));
            if (wav->length() > c.longest) {
                ++cut;
                EXPECT_LT(Rms(*ogg, c.longest - 0.05, c.longest), 0.05 * Rms(*wav, 0.0, body));
            }
        }
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    EXPECT_GE(cut, 1);
}

TEST(CompressedClips, ABrokenStreamIsRefusedWithAReason) {
    for (const std::string& bytes :
         {std::string(), std::string("OggS"), std::string(4096, '\x7f')}) {
        std::string error;
        EXPECT_FALSE(engine::DecodeVorbis(bytes, "broken", &error));
        EXPECT_FALSE(error.empty());
    }
    const fs::path root =
        fs::temp_directory_path() / ("powerlane-bad-ogg-" + std::to_string(::getpid()));
    fs::create_directories(root / "Sounds");
    std::ofstream(root / "Sounds" / "noise.ogg") << "OggS but nothing after";
    engine::ConsoleCapture console;
    EXPECT_FALSE(engine::LoadAudioClip(root, "Sounds/noise"));
    EXPECT_TRUE(console.Contains("noise.ogg"));
    std::error_code ec;
    fs::remove_all(root, ec);
}

namespace {

// How far the decoded clip strays from the original near the wrap of its loop (the last and the
// first 256 frames), in units of how far it strays overall.
double ErrorAtTheWrap(const engine::AudioClip& decoded, const engine::AudioClip& original) {
    const size_t n = std::min(decoded.samples.size(), original.samples.size());
    auto error = [&](size_t i) {
        return static_cast<double>(decoded.samples[i]) - original.samples[i];
    };
    double all = 0.0, wrap = 0.0;
    size_t near = 0;
    for (size_t i = 0; i < n; ++i) {
        all += error(i) * error(i);
        if (i < 256 || i + 256 >= n) {
            wrap += error(i) * error(i);
            ++near;
        }
    }
    return std::sqrt(wrap / static_cast<double>(near)) / std::sqrt(all / static_cast<double>(n));
}

}  // namespace

// The motor loop wraps many times a second; decoded from Ogg it must wrap as smoothly as the WAV
// it was made from, with no tick at the join.
TEST(CompressedClips, MotorLoopFromOggWrapsAsSmoothlyAsItsWav) {
    const fs::path root =
        fs::temp_directory_path() / ("powerlane-ogg-loop-" + std::to_string(::getpid()));
    fs::create_directories(root / "Wav");
    fs::copy_file(kGenerated / "Sounds" / "bg_sound_8_motor.wav",
                  root / "Wav" / "bg_sound_8_motor.wav");
    const std::string command = std::string(POWERLANE_CLIPENC " ") + (root / "Wav").string() + " " +
                                (root / "Sounds").string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    engine::AudioClipPtr wav = engine::LoadAudioClip(kGenerated, "Sounds/bg_sound_8_motor");
    engine::AudioClipPtr ogg = engine::LoadAudioClip(root, "Sounds/bg_sound_8_motor");
    ASSERT_TRUE(wav);
    ASSERT_TRUE(ogg);
    EXPECT_EQ(ogg->frameCount(), wav->frameCount()) << "the loop keeps its exact length";
    EXPECT_LE(ErrorAtTheWrap(*ogg, *wav), 1.5) << "the coding is coarser at the join";
    std::error_code ec;
    fs::remove_all(root, ec);
}
