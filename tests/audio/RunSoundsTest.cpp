// What a run on a real map plays: the chime of a merge, the motor under it, and what is left
// of both once the map is left.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/Sound.h"
#include "engine/backend/NullAudioDevice.h"
#include "player/MapHarness.h"
#include "shell/PauseMenu.h"

using namespace map_test;

namespace {

// Both names are compared as exact strings with what the device logged and what the sources hold,
// so they have to match the clips' names to the letter.
constexpr const char* kChime = "sound_8_mixkit_unlock_new_item_game_notification_254";
constexpr const char* kMotor = "bg_sound_8_motor";
constexpr int kLastMapBuildIndex = 9;

// Counts starts from the device's log, not what sounds now: a clip that has ended still counts,
// and a loop that is never restarted stays at 1.
size_t PlaysOf(const engine::NullAudioDevice& device, std::string_view clip) {
    return static_cast<size_t>(std::count_if(device.plays().begin(), device.plays().end(),
                                             [&](const auto& p) { return p.clipName == clip; }));
}

// Every clip some source of the world is playing, but for button clicks.
std::vector<std::string> Heard(const Map& map) {
    std::vector<engine::AudioSource*> sources;
    for (const auto& root : map.world.roots()) {
        root->GetAllInChildren(sources, true);
    }
    std::vector<std::string> out;
    for (const engine::AudioSource* s : sources) {
        // The clip is tested before its name is read, because a source may have none.
        if (s->isPlaying() && s->clip && s->clip->name != NameOf(Sound::sound_10_ui_click)) {
            out.push_back(s->clip->name);
        }
    }
    return out;
}

// Seconds into the motor loop; -1 when it is not playing.
double MotorTime(const Map& map) {
    std::vector<engine::AudioSource*> sources;
    for (const auto& root : map.world.roots()) {
        root->GetAllInChildren(sources, true);
    }
    for (const engine::AudioSource* s : sources) {
        if (s->isPlaying() && s->clip && s->clip->name == kMotor) {
            return s->time();
        }
    }
    // Any playing time is 0 or more, so a motor that stopped during a merge fails the test's
    // comparison with the time read before it.
    return -1.0;
}

// The pitch of the chime that started last.
float NewestChimePitch(const Map& map) {
    // Chimes of earlier merges may still be sounding on other sources, so the newest is the
    // playing one with the smallest time. With none playing the result is 0, which can never be
    // greater than the last pitch and so fails the test.
    std::vector<engine::AudioSource*> sources;
    for (const auto& root : map.world.roots()) {
        root->GetAllInChildren(sources, true);
    }
    const engine::AudioSource* newest = nullptr;
    for (const engine::AudioSource* s : sources) {
        if (s->isPlaying() && s->clip && s->clip->name == kChime &&
            (!newest || s->time() < newest->time())) {
            newest = s;
        }
    }
    return newest ? newest->pitch : 0.0f;
}

bool IsPlaylistTrack(const std::string& name) {
    return std::find(kMusicNames.begin(), kMusicNames.begin() + 6, name) != kMusicNames.begin() + 6;
}

}  // namespace

TEST(RunSounds, EveryMergePlaysOneRisingChimeAndTheMotorRunsOnThroughIt) {
    engine::NullAudioDevice device;
    // The device is put in place before the map is built, so that the log holds the map's sounds
    // from the first frame on.
    engine::ScopedAudioDevice use(device);
    Map map;
    map.Frames(1);
    ASSERT_EQ(PlaysOf(device, kMotor), 1u);
    // Starting from 0 makes the first merge prove something too: NewestChimePitch returns 0 when
    // no chime plays.
    float lastPitch = 0.0f;
    for (int merge = 1; merge <= 9; ++merge) {
        const double motorAt = MotorTime(map);
        map.Merge();
        EXPECT_GT(NewestChimePitch(map), lastPitch)
            << "the chime rises with the level, merge " << merge;
        lastPitch = NewestChimePitch(map);
        EXPECT_EQ(PlaysOf(device, kChime), static_cast<size_t>(merge)) << "merge " << merge;
        EXPECT_GT(MotorTime(map), motorAt) << "the motor went back to its start, merge " << merge;
        map.Seconds(0.3f);
    }
    map.PastCooldown();
    // The crash and the seconds after it change the road speed. The count of motor starts must
    // still be the 1 found after the first frame.
    map.Crash(kAhead);
    map.Seconds(3.0f);
    EXPECT_EQ(PlaysOf(device, kMotor), 1u) << "the loop started again on a new road speed";
    EXPECT_TRUE(map.Playing(kMotor));
}

// Pause menu, victory, defeat, the last map won: after each, the menus hear neither the motor
// nor the run's effects or music, only their own music and the click that brought them.
TEST(RunSounds, LeavingAMapByEveryPathLeavesItsSoundsBehind) {
    struct Case {
        const char* name;
        int buildIndex;
        // A plain function pointer is enough because none of the lambdas below captures anything;
        // each gets its map as the argument.
        void (*end)(Map&);
    };
    const Case cases[] = {
        {"pause menu", kMapBuildIndex,
         [](Map& map) {
             map.Find("PauseMenu")->Get<PauseMenu>()->Pause();
             map.Frames(1);
             map.Find("PauseMenu")->Get<PauseMenu>()->OpenMainMenu();
         }},
        {"victory", kMapBuildIndex,
         [](Map& map) {
             map.world.input().TapKey(engine::Key::N);
             map.Seconds(2.5f);
             map.gm->OpenMainMenu();
         }},
        {"defeat", kMapBuildIndex,
         [](Map& map) {
             map.LoseAllLives();
             map.Seconds(2.5f);
             map.gm->OpenMainMenu();
         }},
        {"game passed", kLastMapBuildIndex,
         [](Map& map) {
             map.world.input().TapKey(engine::Key::N);
             map.Seconds(2.5f);
             map.gm->OpenMainMenu();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map({.buildIndex = c.buildIndex});
        map.Frames(1);
        // The perk gives the run a sounding effect besides the motor. Both are asserted to be
        // playing before the exit, or the silence afterwards would prove nothing.
        map.PlaceObject("Prefabs/Perks/SlowTime", {0.0f, 0.0f, 0.0f});
        map.Frames(2);
        ASSERT_TRUE(map.Playing(kMotor));
        ASSERT_TRUE(map.Playing("sound_13_timeSlowDown"));
        c.end(map);
        map.Frames(3);
        // Build index 0 is the menu scene all four exits lead to; the frames before this let the
        // scene change happen.
        ASSERT_EQ(map.world.activeSceneBuildIndex(), 0);
        const std::vector<std::string> heard = Heard(map);
        // This has to be an ASSERT, as the next check reads heard[0].
        ASSERT_EQ(heard.size(), 1u)
            << "only the menu's music, heard " << ::testing::PrintToString(heard);
        EXPECT_TRUE(IsPlaylistTrack(heard[0])) << heard[0];
        // A second look after a second catches a motor that something still running would start
        // again late.
        map.Seconds(1.0f);
        EXPECT_FALSE(map.Playing(kMotor));
    }
}
