/*
 * Puts oil, spikes and a slow-time perk under the player's car and follows each effect from
 * contact to end, through the steering multiplier, sparks, tweens, sounds and time scale. The
 * contact comes with the frame after placing, so every test steps once before it looks. Each end
 * is bracketed by one check just before the time is up and one just after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/Tween.h"
#include "player/MapHarness.h"
#include "traffic/SlowTimePerk.h"

using namespace map_test;

TEST(EffectsTest, OilSkidSwingsTheWrongWayOrNeverEnds) {
    Map map;
    map.Frames(1);
    map.PlaceObject("Prefabs/Obstacles/Oil", {0.0f, 0.0f, 0.0f});
    map.Frames(1);
    ASSERT_TRUE(map.player->Skidding());
    EXPECT_TRUE(map.Playing("sound_5_quillon_1459539763"));
    EXPECT_TRUE(map.player->object().Get<engine::TweenAnimator>()->IsPlaying("skid"));
    // One degree of the swing per frame, from 2.5 down through -0.5 and back.
    for (int frame = 0; frame < 170; ++frame) {
        // Frame 0 expects 1 + 1.5 = 2.5, frame 90 expects 1 and frame 120 expects 0.25.
        map.Frames(1);
        EXPECT_NEAR(map.player->skidMultiplier,
                    1.0f + 1.5f * std::cos(frame * std::numbers::pi_v<float> / 180.0f), 1e-4f)
            << "frame " << frame;
    }
    // The contact's frame and the loop's 170 make 171 frames, or 2.85 s; this goes on to 2.95 s of
    // the skid's 3 s, and the next wait to 3.05 s.
    map.Seconds(3.0f - 171 * kFrame - 0.05f);
    EXPECT_TRUE(map.player->Skidding());
    map.Seconds(0.1f);
    EXPECT_FALSE(map.player->Skidding());
    EXPECT_FLOAT_EQ(map.player->skidMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(map.player->skidTerm, 0.0f);
}

TEST(EffectsTest, SpikesSparkOnTheWrongSideOrDampTheSteeringForTheWrongTime) {
    struct Case {
        const char* name;
        float x;  // of the spikes from the player's car
        const char* sparks;
        const char* other;
        const char* tween;
    };
    // Spikes dead centre have no side of their own and count as the right.
    const Case cases[] = {
        {"right", 0.5f, "Player/SparksR", "Player/SparksL", "spikeCollisionRight"},
        {"left", -0.5f, "Player/SparksL", "Player/SparksR", "spikeCollisionLeft"},
        {"straight under the car", 0.0f, "Player/SparksR", "Player/SparksL",
         "spikeCollisionRight"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map;
        map.Frames(1);
        map.PlaceObject("Prefabs/Obstacles/Spikes", {c.x, 0.0f, 0.0f});
        map.Frames(1);
        EXPECT_FLOAT_EQ(map.player->skidMultiplier, 0.3f);
        EXPECT_TRUE(map.Shown(c.sparks));
        EXPECT_FALSE(map.Shown(c.other));
        EXPECT_TRUE(map.player->object().Get<engine::TweenAnimator>()->IsPlaying(c.tween));
        EXPECT_TRUE(map.Playing("sound_12_tire_and_sparkles"));
        // With the contact's frame this reaches about 4.92 s and the next wait 5.12 s, which
        // brackets an effect of 5 s.
        map.Seconds(4.9f);
        EXPECT_FLOAT_EQ(map.player->skidMultiplier, 0.3f);
        EXPECT_TRUE(map.Shown(c.sparks));
        map.Seconds(0.2f);
        EXPECT_FLOAT_EQ(map.player->skidMultiplier, 1.0f);
        EXPECT_FALSE(map.Shown(c.sparks));
    }
}

TEST(EffectsTest, SlowTimeLastsItsDurationInRealTimeOrNeverEnds) {
    Map map;
    map.Frames(1);
    auto* perk =
        static_cast<SlowTimePerk*>(map.PlaceObject("Prefabs/Perks/SlowTime", {0.0f, 0.0f, 0.0f}));
    // Set before the frame that makes the contact, so that the pick-up already finds the 2 s.
    perk->duration = 2.0f;
    map.Frames(1);
    EXPECT_FLOAT_EQ(map.world.time().timeScale, 0.4f);
    EXPECT_TRUE(map.Playing("sound_13_timeSlowDown"));
    // 2 s of game time at 0.4 are 5 s of real time; frames are real time.
    map.Seconds(4.95f);
    EXPECT_FLOAT_EQ(map.world.time().timeScale, 0.4f);
    map.Seconds(0.1f);
    EXPECT_FLOAT_EQ(map.world.time().timeScale, 1.0f);
}
