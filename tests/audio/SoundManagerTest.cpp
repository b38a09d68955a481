/*
 * Drives the sound manager through a real engine world, but with generated clips and a device that
 * only logs what it is told to play. SoundContent writes a throwaway content folder, SoundWorld
 * loads its one scene and takes the first step, and each test then calls the manager, moves time
 * on with Run and reads the sources, the device's log or the captured console. The order of the
 * sources on the manager's object gives them their roles: 0 is music, 1 the main effect source, 2
 * the motor, and 3 onwards are spares. A console capture or a random seed that should cover the
 * manager's start has to be set before the SoundWorld is built.
 */
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "engine/Audio.h"
#include "engine/Console.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/backend/NullAudioDevice.h"
#include "game/GameTypes.h"
#include "run/GameManager.h"
#include "traffic/CarsGenerator.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr float kStep = 1.0f / 60.0f;
// Written into the scene for every source. As it is not 1, a scaled volume can be told from a
// replaced one: an effect volume of 0.5 gives 0.45 on a source, not 0.5.
constexpr float kSceneVolume = 0.9f;

// Appends the lowest `bytes` bytes of the value, least significant first, as WAV files store
// numbers: 8036 in four bytes becomes 64 1F 00 00.
void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A quiet tone of the given length: the manager only cares how long a clip lasts.
std::string ToneWav(float seconds) {
    constexpr int rate = 8000;
    // At 8000 frames a second a clip of 0.5 s has 4000 frames, hence 8000 bytes of data and a RIFF
    // size of 36 + 8000 = 8036.
    const auto frames = static_cast<uint32_t>(std::lround(seconds * rate));
    std::string wav = "RIFF";
    Put(wav, 36 + 2 * frames, 4);
    wav += "WAVEfmt ";
    // The format chunk as five 32-bit words, two of which pack a pair of 16-bit fields with the
    // first in the low half: 16 bytes of chunk, PCM with one channel, the sample rate, the bytes
    // per second, then 2 bytes per frame with 16 bits per sample.
    for (uint32_t v :
         {16u, 1u | (1u << 16), uint32_t(rate), uint32_t(rate) * 2, 2u | (16u << 16)}) {
        Put(wav, v, 4);
    }
    wav += "data";
    Put(wav, 2 * frames, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        // Going through int16_t and then uint16_t keeps the two's complement bits of negative
        // samples, so -1 is written as FF FF.
        Put(wav, static_cast<uint16_t>(static_cast<int16_t>(1000 * std::sin(i * 0.3))), 2);
    }
    return wav;
}

// The stream is a temporary that closes at the end of its statement, so the file is complete on
// disk when this returns.
void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A content folder of one scene holding the manager and `sources` audio sources, with every
// clip (short ones, so tests run few frames) except those left out.
class SoundContent {
public:
    // `sources` counts the music, main effect and motor sources as well, so 6 leaves three spares.
    // Names in `leaveOut` are clip names without folder or extension.
    explicit SoundContent(int sources = 6, std::vector<std::string> leaveOut = {}) {
        std::string pattern = (fs::temp_directory_path() / "powerlane-sound-XXXXXX").string();
        // mkdtemp replaces the six X's in place, which is why the pattern is a writable string.
        // Every content gets a folder of its own, so tests running side by side don't share files.
        root_ = mkdtemp(pattern.data());
        std::string behaviours = R"({"type": "SoundManager"})";
        for (int i = 0; i < sources; ++i) {
            // The manager is the first entry of the list, so each source can bring its own leading
            // comma. The doubled braces are fmt's way to write a single one into the JSON.
            behaviours += fmt::format(R"(, {{"type": "AudioSource", "volume": {}}})", kSceneVolume);
        }
        WriteFile(root_ / "build.json", R"({"scenes": ["Scenes/Sound"]})");
        WriteFile(root_ / "Scenes/Sound.json",
                  fmt::format(R"({{"name": "Sound", "objects": [{{"name": "SoundManager",
                  "behaviours": [{}]}}]}})",
                              behaviours));
        // A clip is made missing simply by not writing its file; the scene stays the same.
        auto write = [&](std::string_view name, float seconds) {
            if (std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end()) {
                WriteFile(root_ / "Sounds" / (std::string(name) + ".wav"), ToneWav(seconds));
            }
        };
        for (std::string_view name : kSoundNames) {
            // The tests' timings rest on these lengths: 0.5 s for effects and the motor, 1 s for
            // music. With other lengths, runs such as 0.5 s or 1.05 s would no longer end a clip
            // where a test expects it.
            write(name, 0.5f);
        }
        for (std::string_view name : kMusicNames) {
            write(name, 1.0f);
        }
        write(kBGSoundNames[0], 0.5f);
    }
    ~SoundContent() {
        // The overload with an error code doesn't throw when the file system refuses, and an
        // exception leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

// A world running the content's scene on the null device.
class SoundWorld {
public:
    explicit SoundWorld(const SoundContent& content, Preferences* preferences = nullptr)
        : use_(device), world(content.root()) {
        // The scene names its behaviours by type, so the game's types are registered before it is
        // loaded.
        powerlane::RegisterGameTypes();
        // Set before the scene loads, because the manager takes its stored volumes when it starts.
        world.SetPreferences(preferences);
        world.LoadSceneNow(0);
        world.Step(kStep);  // the start steps: the playlist begins
    }

    SoundManager& manager() { return *SoundManager::Instance(); }
    // The manager's sources in their order on its object.
    std::vector<AudioSource*> sources() {
        std::vector<AudioSource*> out;
        for (const auto& b : world.Find("SoundManager")->behaviours()) {
            // The cast passes over the manager itself, so index 0 is the first source and not the
            // first behaviour.
            if (auto* s = dynamic_cast<AudioSource*>(b.get())) {
                out.push_back(s);
            }
        }
        return out;
    }
    AudioSource& music() { return *sources()[0]; }
    AudioSource& effects() { return *sources()[1]; }
    AudioSource& background() { return *sources()[2]; }

    // Rounds to whole steps of 1/60 s, so a float error in the division can't lose one: 0.05 s is
    // 3 steps, 0.95 s is 57 and 1.05 s is 63.
    void Run(float seconds) {
        for (int i = 0; i < std::lround(seconds / kStep); ++i) {
            world.Step(kStep);
        }
    }
    // The music clips the device was told to play, in order.
    std::vector<std::string> MusicPlayed() const {
        std::vector<std::string> out;
        for (const auto& play : device.plays()) {
            // The log holds every clip; the motor's name begins with bg_sound_, so it is left out
            // here along with the effects.
            if (play.clipName.starts_with("bg_music_")) {
                out.push_back(play.clipName);
            }
        }
        return out;
    }

    // The order of these three members matters, and is the reason for the split access sections.
    // Members are built from top to bottom and destroyed in reverse, so the device is in use
    // before the world exists and is still there while the world and its sources go away.
    NullAudioDevice device;

private:
    ScopedAudioDevice use_;

public:
    World world;
};

// An empty string stands for a source without a clip, so tests can compare names without checking
// for null.
std::string ClipOn(const AudioSource& source) {
    return source.clip ? source.clip->name : "";
}

bool IsPlaylistTrack(const std::string& name) {
    return std::find(kMusicNames.begin(), kMusicNames.begin() + 6, name) != kMusicNames.begin() + 6;
}

}  // namespace

// ---- Effects ----

TEST(SoundManager, EffectGoesToTheMainSourceThenTheFirstIdleSpare) {
    SoundContent content(6);  // music, effects, background and three spares
    SoundWorld w(content);
    ConsoleCapture console;
    auto sources = w.sources();

    w.manager().PlaySound(Sound::sound_7_crash_18368_1464638002);
    // Moves the crash off its start, so that a time above 0 below shows it was neither replaced
    // nor restarted.
    w.Run(0.1f);
    w.manager().PlaySound(Sound::sound_9_rocket_shot);
    EXPECT_EQ(ClipOn(*sources[1]), "sound_7_crash_18368_1464638002")
        << "an effect never interrupts the one playing";
    EXPECT_GT(sources[1]->time(), 0.0);
    EXPECT_EQ(ClipOn(*sources[3]), "sound_9_rocket_shot");

    // A spare that has finished is free again, and is taken before the later ones.
    sources[3]->Stop();
    w.manager().PlaySound(Sound::sound_10_ui_click);
    EXPECT_EQ(ClipOn(*sources[3]), "sound_10_ui_click");
    w.manager().PlaySound(Sound::sound_11_equipWeapon);
    w.manager().PlaySound(Sound::sound_12_tire_and_sparkles);
    EXPECT_EQ(ClipOn(*sources[4]), "sound_11_equipWeapon");
    EXPECT_EQ(ClipOn(*sources[5]), "sound_12_tire_and_sparkles");
    // Sources 1, 3, 4 and 5 are now all playing, which is exactly as many effects as fit; only a
    // fifth would log the line.
    EXPECT_EQ(console.Count("All AudioSources are busy"), 0);

    // Also lets the effects begun last reach their full 0.5 s. With everything idle the main
    // source comes first again.
    w.Run(0.5f);  // all effects are over
    w.manager().PlaySound(Sound::sound_13_timeSlowDown);
    EXPECT_EQ(ClipOn(*sources[1]), "sound_13_timeSlowDown");
    EXPECT_TRUE(sources[1]->isPlaying());
}

// With every effect source busy the newest effect takes the source of the least important one
// playing (the one furthest along among equals); one less important than all of them is dropped.
TEST(SoundManager, WhenEverySourceIsBusyTheLeastImportantEffectGivesWay) {
    using S = Sound;
    struct Case {
        const char* name;
        std::vector<Sound> playing;  // main, then the spares, started 0.05 s apart
        Sound newest;
        int taken;  // index among the manager's sources, -1 when the newest is dropped
    };
    // The four playing effects land on sources 1, 3, 4 and 5 in that order, so the click listed
    // third is `taken` 4. Importance is weighed before progress: in the last case the slow-time
    // effect on source 1 began first, yet the younger tire effect on source 3 gives way.
    const Case cases[] = {
        {"a click gives way to a crash",
         {S::sound_9_rocket_shot, S::sound_11_equipWeapon, S::sound_10_ui_click,
          S::sound_12_tire_and_sparkles},
         S::sound_7_crash_18368_1464638002,
         4},
        {"the merge is kept over a click",
         {S::sound_8_mixkit_unlock_new_item_game_notification_254,
          S::sound_7_crash_18368_1464638002,
          S::sound_8_mixkit_unlock_new_item_game_notification_254,
          S::sound_7_crash_18368_1464638002},
         S::sound_10_ui_click,
         -1},
        {"the older of two rockets gives way",
         {S::sound_7_crash_18368_1464638002, S::sound_9_rocket_shot, S::sound_9_rocket_shot,
          S::sound_8_mixkit_unlock_new_item_game_notification_254},
         S::sound_4_mixkit_explosion_and_glass_debris_1701,
         3},
        {"a crash takes the oldest crash",
         {S::sound_7_crash_18368_1464638002, S::sound_7_crash_18368_1464638002,
          S::sound_7_crash_18368_1464638002, S::sound_7_crash_18368_1464638002},
         S::sound_7_crash_18368_1464638002,
         1},
        {"spikes before slow time",
         {S::sound_13_timeSlowDown, S::sound_12_tire_and_sparkles, S::sound_13_timeSlowDown,
          S::sound_9_rocket_shot},
         S::sound_11_equipWeapon,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundContent content(6);
        SoundWorld w(content);
        auto sources = w.sources();
        // With 0.05 s after each start the first effect is 0.2 s along at the end and the last one
        // 0.05 s. All are still within their 0.5 s, and no two are equally far.
        for (Sound sound : c.playing) {
            w.manager().PlaySound(sound);
            w.Run(0.05f);
        }
        std::vector<std::string> before;
        for (AudioSource* source : sources) {
            before.push_back(ClipOn(*source));
        }
        // Captured only from here, so the one line belongs to the newest effect. It is logged
        // whether that effect takes a source or is dropped.
        ConsoleCapture console;
        w.manager().PlaySound(c.newest);
        EXPECT_EQ(console.Count("All AudioSources are busy"), 1);
        for (size_t i = 1; i < sources.size(); ++i) {
            if (i == 2) {
                continue;  // the motor's
            }
            // A `taken` of -1 matches no index, so every effect source must then hold the clip it
            // had before.
            const bool taken = static_cast<int>(i) == c.taken;
            EXPECT_EQ(ClipOn(*sources[i]), taken ? std::string(NameOf(c.newest)) : before[i])
                << "source " << i;
            if (taken) {
                EXPECT_TRUE(sources[i]->isPlaying());
                // When a crash replaces a crash the clip's name is the same before and after, and
                // only the time tells: the old one would be 0.2 s along.
                EXPECT_LT(sources[i]->time(), 0.01) << "from its start";
            }
        }
    }
}

TEST(SoundManager, MissingClipIsReportedOnTheErrorLevelAndTheGamePlaysOn) {
    SoundContent content(6, {"sound_10_ui_click"});
    SoundWorld w(content);
    ConsoleCapture console;

    w.manager().PlaySound(Sound::sound_10_ui_click);
    // An ASSERT, because the search below is dereferenced and needs a line to find.
    ASSERT_EQ(console.Count("Failed to load UI sounds"), 1);
    const auto& line = *std::find_if(console.Lines().begin(), console.Lines().end(),
                                     [](auto& l) { return l.text == "Failed to load UI sounds"; });
    EXPECT_EQ(line.level, LogLevel::Error);
    EXPECT_FALSE(w.effects().isPlaying()) << "a source without a clip stays silent";

    w.manager().PlaySound(Sound::sound_9_rocket_shot);
    EXPECT_EQ(ClipOn(w.effects()), "sound_9_rocket_shot") << "the main source is still free";
    EXPECT_TRUE(w.effects().isPlaying());
}

TEST(SoundManager, FewerThanFourSourcesIsLoggedAndNothingPlays) {
    SoundContent content(3);
    // Set up before the world, since the line is logged while the manager starts.
    ConsoleCapture console;
    SoundWorld w(content);
    EXPECT_EQ(console.Count("AudioSources Not Added"), 1);
    const auto& line = *std::find_if(console.Lines().begin(), console.Lines().end(), [](auto& l) {
        return l.text.find("AudioSources Not Added") != std::string::npos;
    });
    EXPECT_EQ(line.level, LogLevel::Information) << "a magenta line";

    // One call of each kind: effect, motor, music and volume. With no roles given out, none may
    // reach the device or change a source.
    w.manager().PlaySound(Sound::sound_9_rocket_shot);
    w.manager().PlayBGSound(BGSound::bg_sound_8_motor);
    w.manager().PlayVictoryMusic();
    w.manager().ChangeSoundVolume(0.2f);
    w.Run(1.0f);
    EXPECT_TRUE(w.device.plays().empty());
    for (AudioSource* s : w.sources()) {
        EXPECT_FLOAT_EQ(s->volume, kSceneVolume) << "no source got a role";
    }
}

// ---- Music ----

TEST(SoundManager, PlaylistNeverPlaysATrackTwiceInARow) {
    for (uint64_t seed : {1u, 7u, 42u, 2024u}) {
        // Seeded before the world is built, because the first track is already chosen in its start
        // step.
        Random::Seed(seed);
        SoundContent content;
        SoundWorld w(content);
        // Restarts (a new level) mixed with tracks that end by themselves.
        for (int i = 0; i < 60; ++i) {
            if (Random::Range(0, 2) == 0) {
                w.manager().PlayRandomMusicContinously();
            } else {
                // A little longer than a 1 s track, so at least one track ends and the next begins
                // in this turn. A restart also begins one, so 60 turns give well over the 40 plays
                // asked for below.
                w.Run(1.05f);
            }
        }
        const auto played = w.MusicPlayed();
        ASSERT_GT(played.size(), 40u) << "seed " << seed;
        const std::set<std::string> distinct(played.begin(), played.end());
        EXPECT_EQ(distinct.size(), 6u) << "seed " << seed << ": every playlist track comes up";
        for (size_t i = 0; i < played.size(); ++i) {
            EXPECT_TRUE(IsPlaylistTrack(played[i])) << played[i];
            if (i > 0) {
                EXPECT_NE(played[i], played[i - 1]) << "seed " << seed << ", track " << i;
            }
        }
    }
}

TEST(SoundManager, PlaylistStopsAtAMissingTrackUntilItIsRestarted) {
    // The seed goes with the order of random draws. If the missing track came up first, nothing
    // would have played and the check on `before` would fail.
    Random::Seed(12);  // three tracks play before the missing one comes up
    SoundContent content(6, {"bg_music_3_cyber_race_112774"});
    ConsoleCapture console;
    SoundWorld w(content);
    // The bound of 120 s keeps the test from running forever if the missing track never comes up;
    // the ASSERT after the loop then reports it.
    for (int second = 0; second < 120 && console.Count("Failed to load UI sounds") == 0; ++second) {
        w.Run(1.0f);
    }
    ASSERT_EQ(console.Count("Failed to load UI sounds"), 1);
    const size_t before = w.MusicPlayed().size();
    EXPECT_GT(before, 0u);
    // Ten track lengths: time enough for a retry or a skip to the next track to show up in the
    // log.
    w.Run(10.0f);
    EXPECT_EQ(w.MusicPlayed().size(), before) << "nothing plays after the missing track";
    EXPECT_FALSE(w.music().isPlaying());

    w.manager().PlayRandomMusicContinously();
    // There is no step between the call and this check, so the track has to start within the call.
    EXPECT_EQ(w.MusicPlayed().size(), before + 1) << "a restart works from that state";
    EXPECT_TRUE(w.music().isPlaying());
}

// The page's first frames must not wait for a track to be decoded.
TEST(SoundManager, PlaylistAskedToStartLateBeginsOnceItsDelayHasPassed) {
    SoundContent content;
    // The delay is static and outlives the world. It has to be set before the manager starts, and
    // goes back to 0 right after so that the worlds of other tests begin their playlist at once.
    SoundManager::SetPlaylistDelay(0.5f);
    SoundWorld w(content);
    SoundManager::SetPlaylistDelay(0.0f);
    EXPECT_EQ(w.MusicPlayed().size(), 0u) << "nothing in the frame of the start";
    w.Run(0.4f);
    EXPECT_EQ(w.MusicPlayed().size(), 0u) << "nothing before the delay";
    w.Run(0.2f);
    ASSERT_EQ(w.MusicPlayed().size(), 1u);
    EXPECT_TRUE(w.music().isPlaying());
}

TEST(SoundManager, VictoryAndDefeatReplaceThePlaylist) {
    struct Case {
        // A pointer to a member function lets the same body check both jingles.
        void (SoundManager::*play)();
        const char* track;
    };
    for (const Case& c : {Case{&SoundManager::PlayVictoryMusic, "bg_music_7_victory"},
                          Case{&SoundManager::PlayDefeatMusic, "bg_music_8_defeat"}}) {
        SoundContent content;
        SoundWorld w(content);
        w.Run(0.5f);
        (w.manager().*c.play)();
        EXPECT_EQ(ClipOn(w.music()), c.track);
        EXPECT_FALSE(w.music().loop);
        // Six times the length of the jingle, so a playlist routine that was still alive would
        // have started a track by now.
        w.Run(6.0f);
        const auto played = w.MusicPlayed();
        EXPECT_EQ(played.back(), c.track) << "the playlist must not come back by itself";
        EXPECT_EQ(std::count(played.begin(), played.end(), c.track), 1) << "it plays once";
        EXPECT_FALSE(w.music().isPlaying());

        w.manager().PlayRandomMusicContinously();
        EXPECT_TRUE(IsPlaylistTrack(w.MusicPlayed().back()));
    }
}

// Playback runs in real time: slow time, a pause or the settings menu's stop must not leave a
// gap between two tracks.
TEST(SoundManager, NextTrackFollowsTheLastInRealTimeWhateverTheTimeScale) {
    for (float timeScale : {1.0f, 0.4f, 0.0f}) {
        SCOPED_TRACE(timeScale);
        SoundContent content;  // tracks of 1 s
        SoundWorld w(content);
        // Set after the first track has begun, so only the wait for its end runs under the changed
        // scale.
        w.world.time().timeScale = timeScale;
        ASSERT_EQ(w.MusicPlayed().size(), 1u);
        w.Run(0.95f);
        EXPECT_EQ(w.MusicPlayed().size(), 1u) << "the first track is still on";
        w.Run(0.1f);
        EXPECT_EQ(w.MusicPlayed().size(), 2u) << "the next one starts as the first ends";
        EXPECT_TRUE(w.music().isPlaying());
        w.Run(3.0f);
        // About 4.05 s have passed in all, and tracks of 1 s begin at 0, 1, 2, 3 and 4 s: five
        // plays. Gaps between tracks would add up and push the fifth out.
        EXPECT_EQ(w.MusicPlayed().size(), 5u);
    }
}

// Loading the first scene again brings a second manager that removes itself; the first one's
// music must go on undisturbed.
TEST(SoundManager, CopyInAReloadedSceneLeavesTheMusicAlone) {
    SoundContent content;
    SoundWorld w(content);
    SoundManager* first = &w.manager();
    // Captured after the first manager's start, so a playlist line counted below could only come
    // from the copy.
    ConsoleCapture console;
    w.world.LoadScene(0);
    w.Run(0.2f);
    EXPECT_EQ(SoundManager::Instance(), first);
    EXPECT_EQ(console.Count("PlayRandomMusic!"), 0);
    EXPECT_EQ(w.MusicPlayed().size(), 1u);
    EXPECT_TRUE(w.music().isPlaying());
}

// ---- Motor ----

TEST(SoundManager, MotorPitchFollowsTheRoadSpeed) {
    struct Case {
        float speed, multiplier, timeScale, maximumSpeed;
        float pitch;
    };
    // The pitch is speed * multiplier * time scale / top speed. The third case gives 10 * 1.5 *
    // 0.4 / 20 = 0.3, the fourth 12 / 15 = 0.8.
    const Case cases[] = {
        {15, 1, 1, 15, 1.0f},        // flat out at normal time
        {7.5f, 1, 1, 15, 0.5f},      //
        {10, 1.5f, 0.4f, 20, 0.3f},  // a slow-time perk on a faster map
        {12, 1, 1, 0, 0.8f},         // a top speed of 0 falls back to 15 instead of dividing by it
    };
    for (const Case& c : cases) {
        SoundContent content;
        SoundWorld w(content);
        auto* game = w.world.CreateObject("Run")->Add<GameManager>();
        Object* field = w.world.CreateObject("CarGenerator");
        field->SetActive(false);  // only its speed is needed, not a road
        auto* generator = field->Add<CarsGenerator>();
        w.Run(0.1f);
        game->maximumSpeed = c.maximumSpeed;
        game->SetGlobalSpeedMultiplier(c.multiplier);
        w.world.time().timeScale = c.timeScale;

        // Everything the pitch depends on is set before this call, because the pitch is checked
        // before the world takes another step.
        generator->StartMoveCars(c.speed);
        EXPECT_EQ(ClipOn(w.background()), "bg_sound_8_motor");
        EXPECT_TRUE(w.background().loop);
        EXPECT_NEAR(w.background().pitch, c.pitch, 1e-5) << "set at once";
        // Twice the length of the motor clip, so without looping it would have ended.
        w.Run(1.0f);
        EXPECT_TRUE(w.background().isPlaying()) << "the motor loops";
        w.world.time().timeScale = 1.0f;
        game->SetGlobalSpeedMultiplier(1.0f);
        w.Run(0.2f);
        // Multiplier and scale are back at 1 without a new StartMoveCars, so the routine has to
        // read them again itself. In the third case the pitch goes from 0.3 to 0.3 / (1.5 * 0.4) =
        // 0.5, which is 10 / 20.
        EXPECT_NEAR(w.background().pitch, c.pitch / (c.multiplier * c.timeScale), 1e-5)
            << "and followed every 0.1 s";
    }
}

TEST(SoundManager, MotorPitchHoldsAtTimeScaleZeroAndStopsWithTheLoop) {
    SoundContent content;
    SoundWorld w(content);
    Object* field = w.world.CreateObject("CarGenerator");
    field->SetActive(false);
    auto* generator = field->Add<CarsGenerator>();
    generator->StartMoveCars(7.5f);  // no run on this scene: top speed 15, multiplier 1
    EXPECT_NEAR(w.background().pitch, 0.5f, 1e-5);

    w.world.time().timeScale = 0.0f;
    // A time scale of 0 put into the pitch formula would give 0; the pitch has to stay at 7.5 / 15
    // instead.
    w.Run(1.0f);
    EXPECT_NEAR(w.background().pitch, 0.5f, 1e-5) << "the settings menu keeps the last pitch";

    w.world.time().timeScale = 1.0f;
    w.manager().StopPlayingBGSound();
    EXPECT_FALSE(w.background().isPlaying());
    generator->StartMoveCars(15.0f);
    w.manager().StopPlayingBGSound();
    const float pitch = w.background().pitch;
    w.Run(0.5f);
    EXPECT_EQ(w.background().pitch, pitch) << "stopped motor routines write nothing more";
}

// Each new road speed calls for the motor: the loop runs on from where it is, and one routine
// follows the speed however often it is called.
TEST(SoundManager, MotorRunsOnThroughNewSpeedsWithOneRoutine) {
    SoundContent content;
    SoundWorld w(content);
    Object* field = w.world.CreateObject("CarGenerator");
    field->SetActive(false);
    auto* generator = field->Add<CarsGenerator>();
    generator->StartMoveCars(5.0f);
    // Taken with one motor routine running; the same number after 40 more calls means none was
    // added.
    const size_t routines = w.world.scheduler().size();
    for (int call = 0; call < 40; ++call) {
        w.Run(0.05f);
        // Read right before the call with no step in between, so the position must be exactly
        // equal afterwards.
        const double at = w.background().time();
        // Every fifth call passes a speed of 0, so the motor must also run on through a standing
        // road. The other speeds climb from 5 to 12.6.
        generator->StartMoveCars(call % 5 == 4 ? 0.0f : 5.0f + call * 0.2f);
        EXPECT_EQ(w.background().time(), at) << "the loop started over at call " << call;
    }
    EXPECT_EQ(w.world.scheduler().size(), routines) << "motor routines piled up";
    // The 40 rounds last 2 s, four lengths of the clip, and going round the loop adds no entry to
    // the log.
    const auto& plays = w.device.plays();
    EXPECT_EQ(std::count_if(plays.begin(), plays.end(),
                            [](const auto& p) { return p.clipName == "bg_sound_8_motor"; }),
              1);

    // Only an explicit stop ends the loop; the next call then plays the clip from its beginning.
    w.manager().StopPlayingBGSound();
    generator->StartMoveCars(5.0f);
    EXPECT_TRUE(w.background().isPlaying()) << "a stopped motor starts again";
    EXPECT_LT(w.background().time(), 0.01);
}

// The jingle is heard from its first note: the motor and the run's effects fade out under it
// and come back at their own volumes for the next run.
TEST(SoundManager, VictoryFadesTheRunsSoundsOutUnderTheJingle) {
    SoundContent content;
    SoundWorld w(content);
    Object* field = w.world.CreateObject("CarGenerator");
    field->SetActive(false);
    auto* generator = field->Add<CarsGenerator>();
    generator->StartMoveCars(15.0f);
    w.manager().PlaySound(Sound::sound_8_mixkit_unlock_new_item_game_notification_254);
    // The merge chime holds the main source, so the crash goes to the first spare, s[3], which is
    // checked below.
    w.manager().PlaySound(Sound::sound_7_crash_18368_1464638002);
    w.manager().PlayVictoryMusic();
    // From here on a fade counting scaled time would stand still, so it has to run in real time.
    w.world.time().timeScale = 0.0f;  // the win stops the game's clock
    EXPECT_EQ(ClipOn(w.music()), "bg_music_7_victory");
    auto s = w.sources();
    // Close to the middle of the fade. The bounds are wide, 0.18 to 0.72 around a half of 0.45, so
    // the exact curve and frame are left open.
    w.Run(0.25f);
    EXPECT_TRUE(w.background().isPlaying());
    EXPECT_GT(w.background().volume, 0.2f * kSceneVolume);
    EXPECT_LT(w.background().volume, 0.8f * kSceneVolume) << "half way down";
    EXPECT_LT(s[3]->volume, 0.8f * kSceneVolume);
    w.Run(0.35f);
    // At 0.6 s the effects' clips would be over anyway, but the looping motor falls silent only if
    // it is stopped. The volumes must be back at the scene's by now, or the next run would begin
    // muted.
    for (size_t i = 1; i < s.size(); ++i) {
        EXPECT_FALSE(s[i]->isPlaying()) << "source " << i;
        EXPECT_FLOAT_EQ(s[i]->volume, kSceneVolume) << "source " << i;
    }
    EXPECT_TRUE(w.music().isPlaying()) << "the jingle plays on";
    EXPECT_FLOAT_EQ(w.music().volume, kSceneVolume);
}

// ---- Volumes ----

TEST(SoundManager, VolumesAreStoredAndComeBackWithTheNextStart) {
    // Declared outside the inner block so that it outlives the first world; it is all that carries
    // the volumes over to the second.
    Preferences preferences;
    SoundContent content;
    {
        SoundWorld w(content, &preferences);
        EXPECT_FLOAT_EQ(w.manager().MusicVolume(), kSceneVolume) << "nothing stored: the scene's";
        EXPECT_FLOAT_EQ(w.manager().SoundVolume(), kSceneVolume);
        w.manager().ChangeSoundVolume(0.0f);
        w.manager().ChangeMusicVolume(0.6f);
        // The default of -1 tells a stored 0 from a value that was never written.
        EXPECT_FLOAT_EQ(preferences.GetFloat("soundVolume", -1), 0.0f);
        EXPECT_FLOAT_EQ(preferences.GetFloat("musicVolume", -1), 0.6f);
        auto s = w.sources();
        EXPECT_FLOAT_EQ(s[0]->volume, 0.6f);
        EXPECT_FLOAT_EQ(s[1]->volume, 0.0f);
        EXPECT_FLOAT_EQ(s[2]->volume, 0.0f) << "the motor is an effect too";
        EXPECT_FLOAT_EQ(s[3]->volume, 0.0f) << "muted effects are muted on the spares too";
        // Two effects at once, so that the second one is on a spare while the volume changes.
        w.manager().PlaySound(Sound::sound_7_crash_18368_1464638002);
        w.manager().PlaySound(Sound::sound_9_rocket_shot);
        ASSERT_EQ(ClipOn(*s[3]), "sound_9_rocket_shot");
        w.manager().ChangeSoundVolume(1.0f);
        // The effect volume is a factor on the scene's volume, not on the current one. Coming back
        // from 0 therefore gives 0.9 again, and 0.5 gives 0.45.
        EXPECT_FLOAT_EQ(s[3]->volume, kSceneVolume) << "full volume keeps the scene's";
        w.manager().ChangeSoundVolume(0.5f);
        EXPECT_FLOAT_EQ(s[4]->volume, 0.5f * kSceneVolume);
        // The last values set, 0 for effects and 0.6 for music, are the ones the next start has to
        // find.
        w.manager().ChangeSoundVolume(0.0f);
    }
    SoundWorld again(content, &preferences);
    auto s = again.sources();
    EXPECT_FLOAT_EQ(again.manager().MusicVolume(), 0.6f);
    EXPECT_FLOAT_EQ(again.manager().SoundVolume(), 0.0f);
    // The motor and the spares must start muted as well, before any volume call is made in this
    // world.
    EXPECT_FLOAT_EQ(s[2]->volume, 0.0f);
    EXPECT_FLOAT_EQ(s[3]->volume, 0.0f);
}
