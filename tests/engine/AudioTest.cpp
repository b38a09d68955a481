/*
 * Tests audio from WAV bytes to what a device is told to play. Helpers write WAV files into
 * temporary folders or make clips in memory, and the tests then decode them, load them by path, or
 * play them through an AudioSource in a World stepped in fixed frames. Playback ends by stepped
 * time, with or without a device, while devices installed by ScopedAudioDevice are told about
 * starts, stops and changed settings. The OpenAL cases run in child processes, and one measures
 * the sound that was recorded.
 */
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/Console.h"
#include "engine/Content.h"
#include "engine/World.h"
#include "engine/backend/LateAudioDevice.h"
#include "engine/backend/NullAudioDevice.h"
#include "engine/backend/OpenALAudioDevice.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Sixty steps make a second, so a frame count expected below is the clip's seconds times 60,
// divided by the pitch.
constexpr float kStep = 1.0f / 60.0f;

// ---- Making WAV files ----

void Put(std::string& out, uint32_t value, int bytes) {
    // Lowest byte first, as WAV requires: 8000 in four bytes is 40 1F 00 00.
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// The defaults describe one second of 16-bit mono PCM that the decoder accepts, and a test changes
// only the fields it is about.
struct WavLayout {
    int channels = 1;
    int bits = 16;
    uint16_t format = 1;
    bool extensible = false;
    int rate = 8000;
    size_t frames = 8000;
    std::string extraChunk = {};  // an unknown chunk before the format, e.g. "LIST" with odd size
};

std::string MakeWav(const WavLayout& s) {
    std::string fmt;
    // An extensible header has FFFE here, and the real format code moves to the sub-format below.
    Put(fmt, s.extensible ? 0xFFFE : s.format, 2);
    Put(fmt, s.channels, 2);
    Put(fmt, s.rate, 4);
    Put(fmt, s.rate * s.channels * s.bits / 8, 4);
    Put(fmt, s.channels * s.bits / 8, 2);
    Put(fmt, s.bits, 2);
    if (s.extensible) {
        // The extension is 22 bytes long: 2 for the valid bits, 4 for the channel mask and 16 for
        // the sub-format identifier.
        Put(fmt, 22, 2);
        Put(fmt, s.bits, 2);
        Put(fmt, 0, 4);
        Put(fmt, s.format, 2);  // the sub-format's code, then the rest of its identifier
        // The tail is filler, so accepting such a file shows that the decoder goes by the code and
        // does not compare the rest.
        fmt += std::string(14, '\x01');
    }
    std::string data;
    for (size_t i = 0; i < s.frames * s.channels; ++i) {
        // Dividing by the channel count gives the frame, so all samples of one frame have the same
        // value.
        const double x = std::sin(2.0 * 3.14159265358979 * 440.0 * (i / s.channels) / s.rate);
        // The cast to 16 bits keeps a negative sample's pattern. With 8 bits only the low byte is
        // written and with 32 the upper half is zero, which is enough for layouts that are meant
        // to be refused.
        Put(data, static_cast<uint16_t>(static_cast<int16_t>(x * 12000)), s.bits / 8);
    }
    std::string body = "WAVE";
    if (!s.extraChunk.empty()) {
        body += "LIST";
        Put(body, static_cast<uint32_t>(s.extraChunk.size()), 4);
        body += s.extraChunk;
        // Chunks start at even offsets, but the size leaves the padding out: "abc" is stored as
        // size 3 and four bytes. A reader that skips only three would miss the format chunk.
        if (s.extraChunk.size() % 2) {
            body.push_back('\0');
        }
    }
    body += "fmt ";
    Put(body, static_cast<uint32_t>(fmt.size()), 4);
    body += fmt + "data";
    Put(body, static_cast<uint32_t>(data.size()), 4);
    body += data;
    std::string file = "RIFF";
    // Counts what follows this field: 4 + 24 + 8 + 16000 = 16036 for the default layout, in a file
    // of 16044 bytes.
    Put(file, static_cast<uint32_t>(body.size()), 4);
    return file + body;
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // caller loads it.
    std::ofstream(file, std::ios::binary) << bytes;
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "powerlane-audio-XXXXXX").string();
        // mkdtemp creates the folder and replaces the X's in the string passed, so it needs a
        // writable buffer.
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Only the length matters here: the samples are constant, and 0.5 seconds at the default rate
// gives 4000 of them.
AudioClipPtr Tone(float seconds, int rate = 8000) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    clip->sampleRate = rate;
    clip->samples.assign(static_cast<size_t>(seconds * rate), 1000);
    return clip;
}

// Frames until the source stops, at most `limit`; -1 if it is still playing then.
int FramesUntilStopped(World& world, const AudioSource& source, int limit) {
    // The check comes after the step, so the result counts the frame in which playback ended.
    // Start the source first: one that isn't playing gives 1.
    for (int frame = 1; frame <= limit; ++frame) {
        world.Step(kStep);
        if (!source.isPlaying()) {
            return frame;
        }
    }
    return -1;
}

}  // namespace

// ---- Clips ----

TEST(AudioClip, DecoderAcceptsOnlyClipsItCanPlay) {
    struct Case {
        const char* what;
        WavLayout layout;
        bool plays;
    };
    const Case cases[] = {
        {"16-bit mono", {}, true},
        {"16-bit stereo", {.channels = 2}, true},
        {"extensible 16-bit PCM, as OpenAL's wave writer records", {.extensible = true}, true},
        {"an unknown chunk of odd size before the format", {.extraChunk = "abc"}, true},
        {"8-bit", {.bits = 8}, false},
        {"32-bit float", {.bits = 32, .format = 3}, false},
        {"extensible float", {.bits = 32, .format = 3, .extensible = true}, false},
        {"three channels", {.channels = 3}, false},
    };
    for (const Case& c : cases) {
        std::string error;
        AudioClipPtr clip = DecodeWav(MakeWav(c.layout), "x", &error);
        EXPECT_EQ(clip != nullptr, c.plays) << c.what << ": " << error;
        if (clip) {
            // A stereo clip has half as many frames as samples; it must not last twice as long.
            EXPECT_FLOAT_EQ(clip->length(), 1.0f) << c.what;
            EXPECT_EQ(clip->channels, c.layout.channels);
        } else {
            EXPECT_FALSE(error.empty()) << c.what << " is refused without a reason";
        }
    }
}

TEST(AudioClip, DecoderRefusesDamagedFiles) {
    const std::string good = MakeWav({});
    // The first case is empty, the second has a wrong form type after the size. In the third the
    // header still announces 16000 data bytes while the file ends at 8022, and the fourth stops
    // right after the format chunk.
    const std::string cases[] = {
        "", "RIFF0000WAVX" + good.substr(12),
        good.substr(0, good.size() / 2),  // the data chunk is cut short
        good.substr(0, 36),               // no data chunk at all
    };
    for (const std::string& bytes : cases) {
        EXPECT_EQ(DecodeWav(bytes, "x"), nullptr) << bytes.size() << " bytes";
    }
}

TEST(AudioClip, LoadsByPathFromTheContentFolder) {
    TempDir content;
    WriteFile(content.path() / "Sounds/beep.wav", MakeWav({.frames = 4000}));
    WriteFile(content.path() / "Sounds/broken.wav", "not a sound");
    ConsoleCapture console;

    AudioClipPtr beep = LoadAudioClip(content.path(), "Sounds/beep");
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->name, "beep");
    EXPECT_FLOAT_EQ(beep->length(), 0.5f);

    EXPECT_EQ(LoadAudioClip(content.path(), "Sounds/missing"), nullptr);
    EXPECT_TRUE(console.Lines().empty()) << "a missing clip is for the caller to report";

    EXPECT_EQ(LoadAudioClip(content.path(), "Sounds/broken"), nullptr);
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_NE(console.Lines()[0].text.find("broken.wav"), std::string::npos);
}

TEST(AudioClip, FileWrittenAgainIsNotServedFromTheCache) {
    TempDir content;
    const fs::path file = content.path() / "Sounds/beep.wav";
    WriteFile(file, MakeWav({.frames = 4000}));
    AudioClipPtr first = LoadAudioClip(content.path(), "Sounds/beep");
    EXPECT_EQ(LoadAudioClip(content.path(), "Sounds/beep"), first) << "a clip in use is shared";

    // Same path but half the frames, so the length tells whether the file was read again; first is
    // still held, so its clip is in use at that moment.
    WriteFile(file, MakeWav({.frames = 2000}));
    AudioClipPtr second = LoadAudioClip(content.path(), "Sounds/beep");
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->length(), 0.25f);
    EXPECT_FLOAT_EQ(first->length(), 0.5f) << "a source holding the old clip keeps it";
}

// ---- Sources ----

// Playback is real time: a slow-motion perk or a paused game must not stretch a clip.
TEST(AudioSource, ClipEndsAfterItsLengthInRealTimeWhateverTheTimeScale) {
    for (float timeScale : {1.0f, 0.4f, 0.0f, 2.0f}) {
        World world;
        world.time().timeScale = timeScale;
        auto* source = world.CreateObject("speaker")->Add<AudioSource>();
        source->clip = Tone(1.0f);
        source->Play();
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(FramesUntilStopped(world, *source, 200), 60) << "time scale " << timeScale;
    }
}

TEST(AudioSource, PitchSetsThePaceOfPlayback) {
    struct Case {
        float pitch;
        int frames;  // -1: still playing after 200 frames
    };
    // A pitch of 2 covers two clip seconds per second, so 60 frames become 30; at 0 the position
    // doesn't move and the clip doesn't end.
    for (const Case& c : {Case{1.0f, 60}, Case{2.0f, 30}, Case{0.5f, 120}, Case{0.0f, -1}}) {
        World world;
        auto* source = world.CreateObject("speaker")->Add<AudioSource>();
        source->clip = Tone(1.0f);
        source->pitch = c.pitch;
        source->Play();
        EXPECT_EQ(FramesUntilStopped(world, *source, 200), c.frames) << "pitch " << c.pitch;
    }
}

TEST(AudioSource, LoopingClipPlaysOnPastItsEnd) {
    World world;
    auto* source = world.CreateObject("speaker")->Add<AudioSource>();
    source->clip = Tone(0.5f);
    source->loop = true;
    source->Play();
    EXPECT_EQ(FramesUntilStopped(world, *source, 200), -1);
    // 200 frames are 3.3 seconds, over six passes of the half-second clip; a time below 0.5 shows
    // that the position wraps instead of growing.
    EXPECT_LT(source->time(), 0.5);
}

TEST(AudioSource, PlayStartsOverAndNothingPlaysWithoutAClip) {
    World world;
    auto* source = world.CreateObject("speaker")->Add<AudioSource>();
    source->Play();
    EXPECT_FALSE(source->isPlaying()) << "no clip, no sound";

    source->clip = Tone(1.0f);
    source->Play();
    // Halfway through, so that a Play which resumed would leave 30 frames instead of 60.
    for (int i = 0; i < 30; ++i) {
        world.Step(kStep);
    }
    source->Play();
    EXPECT_EQ(source->time(), 0.0);
    EXPECT_EQ(FramesUntilStopped(world, *source, 200), 60) << "the second Play starts over";

    source->Play();
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST(AudioSource, DeviceHearsWhatTheSourceDoesAndLetsGoOfDestroyedSources) {
    NullAudioDevice device;
    // Declared before the world, so the sources are destroyed while the device still exists.
    ScopedAudioDevice use(device);
    World world;
    Object* speaker = world.CreateObject("speaker");
    auto* source = speaker->Add<AudioSource>();
    source->clip = Tone(1.0f);
    source->volume = 0.5f;
    source->Play();
    ASSERT_EQ(device.plays().size(), 1u);
    const auto* voice = device.Find(device.plays()[0].voice);
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->playing);
    EXPECT_FLOAT_EQ(voice->settings.volume, 0.5f);

    source->volume = 0.25f;
    source->pitch = 1.5f;
    world.Step(kStep);
    EXPECT_FLOAT_EQ(voice->settings.volume, 0.25f) << "a change while playing reaches the device";
    EXPECT_FLOAT_EQ(voice->settings.pitch, 1.5f);

    // Stopping reaches the device at once, whereas the changed volume and pitch were expected only
    // after a step.
    source->Stop();
    EXPECT_FALSE(voice->playing);
    source->Play();
    world.Destroy(speaker);
    world.Step(kStep);
    EXPECT_EQ(device.voiceCount(), 0u) << "a destroyed source must not keep sounding";
}

TEST(AudioSource, SourceOutlivingItsDeviceNeverCallsIt) {
    World world;
    auto* source = world.CreateObject("speaker")->Add<AudioSource>();
    source->clip = Tone(1.0f);
    {
        // Opposite order to the test above: this device ends first, with a voice of the source
        // still playing on it.
        NullAudioDevice device;
        ScopedAudioDevice use(device);
        source->Play();
    }
    // The device is gone; a sanitizer build catches any call into it.
    world.Step(kStep);
    source->volume = 0.1f;
    world.Step(kStep);
    source->Stop();
    source->Play();
    EXPECT_TRUE(source->isPlaying());
}

TEST(LateAudioDevice, VoicesStillPlayingWhenTheOutputOpensStartThereAndEndedOnesStaySilent) {
    NullAudioDevice* output = nullptr;
    // The device calls this when it opens and owns the result; output is a plain pointer for
    // looking into it and stays null until then.
    LateAudioDevice device([&output]() -> std::unique_ptr<AudioDevice> {
        auto made = std::make_unique<NullAudioDevice>();
        output = made.get();
        return made;
    });
    ScopedAudioDevice use(device);
    World world;
    const auto source = [&](AudioClipPtr clip, bool loop) {
        auto* s = world.CreateObject("speaker")->Add<AudioSource>();
        s->clip = std::move(clip);
        s->loop = loop;
        s->Play();
        return s;
    };
    AudioSource* music = source(Tone(30.0f), false);
    AudioSource* hum = source(Tone(0.5f), true);
    source(Tone(0.001f), false);  // a click, long over when the output opens
    AudioSource* stopped = source(Tone(30.0f), false);
    stopped->Stop();
    music->volume = 0.5f;
    world.Step(kStep);
    // Step moves only the world's time. Waiting 5 ms makes the click, 8 samples or 1 ms long, end
    // by the real clock too.
    usleep(5000);

    device.Open();
    ASSERT_NE(output, nullptr);
    ASSERT_EQ(output->plays().size(), 2u) << "the music and the looping hum, not the click";
    // The output's voice that plays a source's clip.
    const auto heard = [&](const AudioSource* s) -> const NullAudioDevice::VoiceState* {
        for (const auto& play : output->plays()) {
            const auto* voice = output->Find(play.voice);
            if (voice && voice->clip == s->clip) {
                return voice;
            }
        }
        return nullptr;
    };
    ASSERT_NE(heard(music), nullptr);
    ASSERT_NE(heard(hum), nullptr);
    EXPECT_TRUE(heard(music)->playing);
    EXPECT_FLOAT_EQ(heard(music)->settings.volume, 0.5f) << "with what was changed before";

    hum->volume = 0.2f;
    world.Step(kStep);
    EXPECT_FLOAT_EQ(heard(hum)->settings.volume, 0.2f) << "once open, it passes everything on";
    const auto* musicVoice = heard(music);
    music->Stop();
    EXPECT_FALSE(musicVoice->playing);
    world.Destroy(&hum->object());
    world.Step(kStep);
    // Each of the four sources has a voice on the output, the click and the stopped one included,
    // so 3 remain without the hum.
    EXPECT_EQ(output->voiceCount(), 3u) << "the destroyed source's voice went";
}

TEST(LateAudioDevice, OutputThatCannotOpenLeavesTheGameSilent) {
    LateAudioDevice device([] { return std::unique_ptr<AudioDevice>(); });
    ScopedAudioDevice use(device);
    World world;
    auto* source = world.CreateObject("speaker")->Add<AudioSource>();
    source->clip = Tone(1.0f);
    source->Play();
    device.Open();
    // opened() tells that opening was attempted, not that there is an output; the calls below then
    // have nowhere to go and must do no harm.
    EXPECT_TRUE(device.opened());
    source->volume = 0.3f;
    world.Step(kStep);
    source->Stop();
    source->Play();
    EXPECT_TRUE(source->isPlaying());
}

TEST(AudioSource, VolumePitchAndLoopAreReadFromContent) {
    TempDir content;
    WriteFile(content.path() / "build.json", R"({"scenes": ["Scenes/S"]})");
    WriteFile(content.path() / "Scenes/S.json", R"({"name": "S", "objects": [{"name": "Speaker",
        "behaviours": [{"type": "AudioSource", "volume": 0.3, "pitch": 1.25, "loop": true}]}]})");
    // Loading turns the type name in the JSON into a behaviour through the registry, so this has
    // to come before LoadSceneNow.
    RegisterAudioSourceType(TypeRegistry::Global());
    World world(content.path());
    world.LoadSceneNow(0);
    Object* speaker = world.Find("Speaker");
    ASSERT_NE(speaker, nullptr);
    auto* source = speaker->Get<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_FLOAT_EQ(source->volume, 0.3f);
    EXPECT_FLOAT_EQ(source->pitch, 1.25f);
    EXPECT_TRUE(source->loop);
}

// ---- OpenAL ----
//
// OpenAL reads its configuration once per process, so each case runs in a child process of its
// own with the environment it needs.

namespace {

// Runs `body` in a child; the child exits 0 when `body` returns an empty text.
template <typename Body>
void InChild(Body body) {
    // The body reports by text because the parent sees only the exit code and stderr, not
    // expectations that fail in the child. _Exit skips static destructors and the cleanup of the
    // copied test program.
    EXPECT_EXIT(
        {
            const std::string failure = body();
            if (!failure.empty()) {
                std::fprintf(stderr, "%s\n", failure.c_str());
                std::_Exit(1);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

TEST(OpenALDevice, WithoutASoundCardWarnsOnceAndTheGamePlaysOnSilently) {
    InChild([]() -> std::string {
        setenv("ALSOFT_DRIVERS", "none", 1);  // what a machine without a sound card offers
        ConsoleCapture console;
        std::unique_ptr<AudioDevice> output = OpenAudioOutput();
        if (console.Lines().size() != 1 ||
            console.Lines()[0].text !=
                "No audio device could be opened; the game plays on silently" ||
            console.Lines()[0].level != LogLevel::Warning) {
            return "expected exactly the one warning, got " +
                   std::to_string(console.Lines().size()) + " lines";
        }
        if (!dynamic_cast<NullAudioDevice*>(output.get())) {
            return "the fallback is not the null device";
        }
        ScopedAudioDevice use(*output);
        World world;
        auto* source = world.CreateObject("speaker")->Add<AudioSource>();
        source->clip = Tone(0.5f);
        source->Play();
        const int frames = FramesUntilStopped(world, *source, 100);
        if (frames != 30) {
            return "the clip ended after " + std::to_string(frames) + " frames instead of 30";
        }
        // The capture stays open during playback, so a warning repeated per frame or per Play
        // would be noticed.
        return console.Lines().size() == 1 ? "" : "more lines after the first";
    });
}

// OpenAL Soft's wave writer stands in for a sound card: what the game plays lands in a file.
TEST(OpenALDevice, PlaysTheClipIntoTheWaveWriter) {
    // Made outside the child, which leaves by _Exit without destroying it; the parent removes the
    // folder after the child is done.
    TempDir folder;
    InChild([&]() -> std::string {
        const fs::path recording = folder.path() / "out.wav";
        const fs::path config = folder.path() / "alsoft.conf";
        // Mono 16-bit is a layout DecodeWav accepts, and 22050 is the rate of the clip and of the
        // calculations below.
        WriteFile(config,
                  "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\n"
                  "frequency=22050\n[wave]\nfile=" +
                      recording.string() + "\n");
        setenv("ALSOFT_CONF", config.c_str(), 1);
        {
            // The block ends before the recording is read, because the writer has to be closed for
            // the file to be complete.
            std::unique_ptr<AudioDevice> output = OpenAudioOutput();
            if (!dynamic_cast<OpenALAudioDevice*>(output.get())) {
                return "the wave writer did not open";
            }
            ScopedAudioDevice use(*output);
            World world;
            auto* source = world.CreateObject("speaker")->Add<AudioSource>();
            auto clip = std::make_shared<AudioClip>();
            clip->name = "a440";
            clip->sampleRate = 22050;
            for (int i = 0; i < 22050; ++i) {
                const double x = std::sin(2.0 * 3.14159265358979 * 440.0 * i / 22050.0);
                clip->samples.push_back(static_cast<int16_t>(12000 * x));
            }
            source->clip = clip;
            source->loop = true;
            source->Play();
            // The wave writer mixes at the pace of a real card.
            for (int frame = 0; frame < 30; ++frame) {
                world.Step(kStep);
                usleep(16667);
            }
        }
        std::ifstream in(recording, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        AudioClipPtr heard = DecodeWav(bytes, "heard");
        if (!heard || heard->length() < 0.2f) {
            return "nothing was recorded";
        }
        // The mixer runs a moment before the source starts; measure from the first sound on.
        const auto& s = heard->samples;
        // Trims samples below 100 at both ends. A silent recording ends with first equal to last
        // and is refused by the length check, before the divisions by that length.
        size_t first = 0, last = s.size();
        while (first < last && std::abs(s[first]) < 100) {
            ++first;
        }
        while (last > first && std::abs(s[last - 1]) < 100) {
            --last;
        }
        if (last - first < 2205) {
            return "less than 0.1 s of sound was recorded";
        }
        double energy = 0;
        int crossings = 0;
        for (size_t i = first + 1; i < last; ++i) {
            energy += double(s[i]) * s[i];
            crossings += (s[i - 1] < 0) != (s[i] < 0);
        }
        const double rms = std::sqrt(energy / (last - first)) / 32768.0;
        // A sine crosses zero twice per period: 440 crossings in half a second make 220 periods,
        // or 440 Hz.
        const double hz = crossings / 2.0 / ((last - first) / 22050.0);
        // A sine of amplitude 12000 has an rms of 12000 / 1.414 / 32768, about 0.26, well above
        // the limit.
        if (rms < 0.05) {
            return "the recording is silent (rms " + std::to_string(rms) + ")";
        }
        if (std::abs(hz - 440.0) > 30.0) {
            return "the recording is at " + std::to_string(hz) + " Hz instead of 440";
        }
        return "";
    });
}

// The build writes its files into a folder of its own; the world finds them by the same relative
// path as files of the content folder, which wins where both have one.
TEST(AudioClip, WorldFindsFilesInTheGeneratedFolderAfterTheContentFolder) {
    TempDir content, generated;
    WriteFile(content.path() / "build.json", R"({"scenes": []})");
    // The two files of one name differ in length, so 0.5 or 0.25 seconds tells which folder the
    // clip came from.
    WriteFile(content.path() / "Sounds/both.wav", MakeWav({.frames = 4000}));
    WriteFile(generated.path() / "Sounds/both.wav", MakeWav({.frames = 2000}));
    WriteFile(generated.path() / "Sounds/made.wav", MakeWav({.frames = 2000}));
    WriteFile(generated.path() / "Fonts/notes.txt", "made by the build");
    World world(content.path(), generated.path());

    struct Case {
        std::string_view clip;
        float length;  // 0: not found
    };
    for (const Case c :
         {Case{"Sounds/both", 0.5f}, Case{"Sounds/made", 0.25f}, Case{"Sounds/missing", 0.0f}}) {
        AudioClipPtr clip = LoadAudioClip(world, c.clip);
        if (c.length == 0.0f) {
            EXPECT_EQ(clip, nullptr) << c.clip;
            continue;
        }
        ASSERT_NE(clip, nullptr) << c.clip;
        EXPECT_FLOAT_EQ(clip->length(), c.length) << c.clip;
    }
    EXPECT_EQ(world.content().ReadText("Fonts/notes.txt"), "made by the build")
        << "any kind of file is looked up the same way";
    EXPECT_EQ(world.content().Find("Fonts/none.ttf"), content.path() / "Fonts/none.ttf")
        << "a file that is nowhere is reported where the content folder would hold it";

    World contentOnly(content.path());
    EXPECT_EQ(LoadAudioClip(contentOnly, "Sounds/made"), nullptr)
        << "without a generated folder only the content folder is searched";
}
