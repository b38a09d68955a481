#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/Sound.h"
#include "engine/Audio.h"
#include "engine/World.h"
#include "tools/soundgen/Analysis.h"

namespace fs = std::filesystem;

namespace {

// The build writes the clips into its generated content folder, not into content/.
const fs::path kGenerated = POWERLANE_TEST_GENERATED_DIR;

struct Expected {
    std::string_view name;
    float shortest, longest;  // seconds
};

// Every clip the game can ask for, with the length it should have.
std::vector<Expected> AllClips() {
    std::vector<Expected> clips;
    for (std::string_view name : kSoundNames) {
        clips.push_back({name, name == "sound_10_ui_click" ? 0.02f : 0.3f, 4.0f});
    }
    for (size_t i = 0; i < kMusicNames.size(); ++i) {
        const bool playlist = i < 6;
        clips.push_back({kMusicNames[i], playlist ? 45.0f : 2.0f, playlist ? 60.0f : 10.0f});
    }
    clips.push_back({kBGSoundNames[0], 0.5f, 2.0f});
    return clips;
}

double Rms(const engine::AudioClip& clip) {
    double sum = 0.0;
    for (int16_t s : clip.samples) {
        sum += static_cast<double>(s) * s;
    }
    return std::sqrt(sum / clip.samples.size()) / 32768.0;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

soundgen::Signal ToSignal(const engine::AudioClip& clip) {
    soundgen::Signal x(clip.frameCount());
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = clip.samples[i * clip.channels] / 32768.0;
    }
    return x;
}

engine::AudioClipPtr Generated(std::string_view name) {
    return engine::LoadAudioClip(kGenerated, "Sounds/" + std::string(name));
}

}  // namespace

// Looked up as the game looks them up: through the world's content, which falls back on the
// generated folder.
TEST(SoundClips, EveryClipTheGameNamesExistsWithItsLengthAndIsHeard) {
    engine::World world(POWERLANE_TEST_CONTENT_DIR, kGenerated);
    for (const Expected& e : AllClips()) {
        engine::AudioClipPtr clip = engine::LoadAudioClip(world, "Sounds/" + std::string(e.name));
        ASSERT_NE(clip, nullptr) << e.name << " is missing from the generated Sounds folder";
        EXPECT_GE(clip->length(), e.shortest) << e.name;
        EXPECT_LE(clip->length(), e.longest) << e.name;
        EXPECT_GT(Rms(*clip), 0.02) << e.name << " is (nearly) silent";
    }
}

TEST(SoundClips, PlaylistTracksAreDistinct) {
    std::vector<std::string> seen;
    for (size_t i = 0; i < 6; ++i) {
        const std::string bytes =
            ReadBytes(kGenerated / "Sounds" / (std::string(kMusicNames[i]) + ".wav"));
        for (const std::string& other : seen) {
            EXPECT_NE(bytes, other) << kMusicNames[i] << " is a copy of another track";
        }
        seen.push_back(bytes);
    }
}

// The loop plays over and over: where its end meets its start there must be no click, so the
// step across the join has to look like the steps around it.
TEST(SoundClips, MotorLoopsWithoutAClick) {
    engine::AudioClipPtr clip = engine::LoadAudioClip(kGenerated, "Sounds/bg_sound_8_motor");
    ASSERT_NE(clip, nullptr);
    const std::vector<int16_t>& x = clip->samples;
    const size_t n = x.size();
    ASSERT_GT(n, 100u);
    // Second differences: how far each sample is from the straight line through the two before.
    auto bend = [&](size_t i) {
        return static_cast<double>(x[(i + 2) % n]) - 2.0 * x[(i + 1) % n] + x[i % n];
    };
    double sum = 0.0;
    for (size_t i = 0; i + 2 < n; ++i) {
        sum += bend(i) * bend(i);
    }
    const double typical = std::sqrt(sum / (n - 2));
    const double jump = std::abs(static_cast<double>(x[0]) - x[n - 1]);
    double largestStep = 0.0;
    for (size_t i = 0; i + 1 < n; ++i) {
        largestStep = std::max(largestStep, std::abs(static_cast<double>(x[i + 1]) - x[i]));
    }
    EXPECT_LE(jump, largestStep) << "the last sample and the first are far apart";
    EXPECT_LE(std::abs(bend(n - 2)), 4.0 * typical) << "the slope changes at the join";
    EXPECT_LE(std::abs(bend(n - 1)), 4.0 * typical) << "the slope changes just after the join";
}

// The generator is run twice on a few clips with noise in them; both runs must write the same
// bytes, or a fresh build would change the game's sounds.
TEST(SoundClips, GeneratorWritesTheSameBytesOnEveryRun) {
    std::string pattern = (fs::temp_directory_path() / "powerlane-soundgen-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    const std::vector<std::string> clips = {"bg_sound_8_motor", "sound_12_tire_and_sparkles",
                                            "bg_music_8_defeat"};
    std::vector<std::string> runs[2];
    for (auto& run : runs) {
        std::string command = std::string(POWERLANE_SOUNDGEN " ") + folder.string();
        for (const std::string& clip : clips) {
            command += " " + clip;
        }
        ASSERT_EQ(std::system((command + " > /dev/null").c_str()), 0) << command;
        for (const std::string& clip : clips) {
            run.push_back(ReadBytes(folder / (clip + ".wav")));
        }
    }
    for (size_t i = 0; i < clips.size(); ++i) {
        EXPECT_FALSE(runs[0][i].empty()) << clips[i];
        EXPECT_EQ(runs[0][i], runs[1][i]) << clips[i] << " differs between two runs";
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// What a phone's speaker and a mix need of every clip: no offset from zero, no hiss that carries
// most of a sound, music that does not live under 120 Hz, and a motor heard in the middle of
// the range (above 300 Hz at full speed, so above 150 Hz at the slowest pitch of a map).
TEST(SoundClips, EveryClipIsCentredAndKeepsItsEnergyWhereAPhonePlaysIt) {
    for (const Expected& e : AllClips()) {
        SCOPED_TRACE(std::string(e.name));
        const engine::AudioClipPtr clip = Generated(e.name);
        ASSERT_TRUE(clip);
        const soundgen::ClipFigures f = soundgen::Measure(ToSignal(*clip), clip->sampleRate);
        EXPECT_LE(std::abs(f.dcPercent), 0.2);
        EXPECT_LE(f.highShare, 0.2) << "above 8 kHz";
        if (e.name.starts_with("bg_music_")) {
            EXPECT_LE(f.lowShare, 0.5) << "below 120 Hz";
        }
    }
    const engine::AudioClipPtr motor = Generated(kBGSoundNames[0]);
    ASSERT_TRUE(motor);
    const soundgen::Spectrum s = soundgen::PowerSpectrum(ToSignal(*motor), motor->sampleRate);
    EXPECT_GE(s.Share(300.0, 2000.0), 0.8);
}

// Each of the run's events is told by its sound alone: the crash differs from every other
// effect, and the explosion from the rocket, by at least 12 dB over the third-octave bands; the
// crash is the loudest short effect after the merge.
TEST(SoundClips, TheCrashStandsApartFromEveryOtherEffect) {
    std::vector<std::vector<double>> bands;
    std::vector<double> loudness;
    for (std::string_view name : kSoundNames) {
        const engine::AudioClipPtr clip = Generated(name);
        ASSERT_TRUE(clip) << name;
        const soundgen::Signal x = ToSignal(*clip);
        bands.push_back(soundgen::ThirdOctaveLevels(soundgen::PowerSpectrum(x, clip->sampleRate)));
        loudness.push_back(soundgen::IntegratedLoudness(x, clip->sampleRate));
    }
    auto at = [](Sound s) { return static_cast<size_t>(s); };
    const size_t crash = at(Sound::sound_7_crash_18368_1464638002);
    const size_t merge = at(Sound::sound_8_mixkit_unlock_new_item_game_notification_254);
    for (size_t i = 0; i < kSoundNames.size(); ++i) {
        if (i == crash) {
            continue;
        }
        EXPECT_GE(soundgen::BandDistance(bands[crash], bands[i]), 12.0) << kSoundNames[i];
        if (i != merge) {
            EXPECT_GT(loudness[crash], loudness[i]) << kSoundNames[i];
        }
    }
    EXPECT_GT(loudness[merge], loudness[crash]);
    EXPECT_GE(
        soundgen::BandDistance(bands[at(Sound::sound_4_mixkit_explosion_and_glass_debris_1701)],
                               bands[at(Sound::sound_9_rocket_shot)]),
        12.0);
}
