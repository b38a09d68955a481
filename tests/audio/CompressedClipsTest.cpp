#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "audio/Sound.h"
#include "engine/Audio.h"
#include "engine/Console.h"

namespace fs = std::filesystem;

namespace {

const fs::path kGenerated = POWERLANE_TEST_GENERATED_DIR;

double Rms(const engine::AudioClip& clip) {
    double sum = 0.0;
    for (int16_t s : clip.samples) {
        sum += static_cast<double>(s) * s;
    }
    return std::sqrt(sum / static_cast<double>(clip.samples.size())) / 32768.0;
}

}  // namespace

// The browser build ships every clip as Ogg Vorbis; the game finds the compressed clip where no
// WAV is, and it sounds like the original: same rate, channels and length, much the same level.
TEST(CompressedClips, EveryClipEncodedAndReadBackMatchesItsWav) {
    const fs::path root =
        fs::temp_directory_path() / ("powerlane-ogg-" + std::to_string(::getpid()));
    const std::string command = std::string(POWERLANE_CLIPENC) + " " +
                                (kGenerated / "Sounds").string() + " " +
                                (root / "Sounds").string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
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
