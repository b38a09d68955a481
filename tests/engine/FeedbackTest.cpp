/*
 * Follows the shake and the flash of a FeedbackPlayer frame by frame: their timing, their limits,
 * what a replay does and what the reduced motion preference takes away. MakePlayer sets the
 * amounts and steps the world once; a test then calls PlayFeedbacks and reads the offset and the
 * alpha between steps. At 60 steps a second the half-second shake lasts about 30 frames and the
 * quarter-second flash about 15, which is where the loop counts come from.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Feedback.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/World.h"

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 60.0f;

class FeedbackTest : public testing::Test {
protected:
    FeedbackPlayer* MakePlayer() {
        auto* player = world.CreateObject("Feedback")->Add<FeedbackPlayer>();
        player->shakeAmplitude = 0.5f;
        player->shakeDuration = 0.5f;
        player->flashDuration = 0.25f;
        // The alpha of 0.6 is the flash's peak, the value flashAlpha gives right after
        // PlayFeedbacks.
        player->flashColor = {1.0f, 0.0f, 0.0f, 0.6f};
        // A behaviour's start step runs in the first frame, so the player is past it before a test
        // plays anything.
        world.Step(kStep);
        return player;
    }
    World world;
};

}  // namespace

TEST_F(FeedbackTest, PlaysOnRealTimeWhileGameTimeIsStopped) {
    // Set before the player exists, so game time never moves and progress can only come from real
    // time.
    world.time().timeScale = 0.0f;
    FeedbackPlayer* player = MakePlayer();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->flashAlpha(), 0.0f);

    player->PlayFeedbacks();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FLOAT_EQ(player->flashAlpha(), 0.6f);
    // Six frames are 0.1 s. The fade is linear, so 0.6 * (1 - 0.1 / 0.25) = 0.36 must be left.
    for (int i = 0; i < 6; ++i) {
        world.Step(kStep);
    }
    EXPECT_NEAR(player->flashAlpha(), 0.6f * (1.0f - 0.1f / 0.25f), 1e-4f)
        << "the flash fades on real time";
    // Now 18 frames or 0.3 s have passed: beyond the flash's 0.25 s, short of the shake's 0.5 s.
    for (int i = 0; i < 12; ++i) {
        world.Step(kStep);
    }
    EXPECT_EQ(player->flashAlpha(), 0.0f) << "the flash is over";
    EXPECT_TRUE(player->isPlaying()) << "the longer shake still runs";
    // 31 frames in all, one more than 0.5 s needs, which leaves room for rounding in the summed
    // steps.
    for (int i = 0; i < 13; ++i) {
        world.Step(kStep);
    }
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->shakeOffset(), Vec3(0.0f));
}

TEST_F(FeedbackTest, ShakeStaysWithinTheAmplitudeFadesAndEnds) {
    FeedbackPlayer* player = MakePlayer();
    player->PlayFeedbacks();
    std::vector<float> lengths;
    while (player->isPlaying()) {
        world.Step(kStep);
        lengths.push_back(glm::length(player->shakeOffset()));
        // Twice the expected length; a shake that never ended would otherwise hang the loop.
        ASSERT_LE(lengths.size(), 60u) << "the shake must end";
    }
    ASSERT_GE(lengths.size(), 25u);
    // With 30 frames the first fifth is frames 0 to 5 and the last starts at 24. Early on the
    // offset must pass 0.25 at least once, at the end it must stay within 0.125.
    const size_t lastFifth = lengths.size() * 4 / 5;
    float early = 0.0f;
    for (size_t i = 0; i < lengths.size(); ++i) {
        EXPECT_LE(lengths[i], 0.5f + 1e-5f) << "frame " << i;
        if (i < lengths.size() / 5) {
            early = std::max(early, lengths[i]);
        } else if (i >= lastFifth) {
            EXPECT_LE(lengths[i], 0.5f * 0.25f) << "it must die down, frame " << i;
        }
    }
    EXPECT_GT(early, 0.5f * 0.5f) << "it shakes";
    EXPECT_EQ(player->shakeOffset(), Vec3(0.0f));
}

TEST_F(FeedbackTest, ReplayRestartsCountsAndLeavesTheGamesRandomSequenceAlone) {
    FeedbackPlayer* player = MakePlayer();
    Random::Seed(42);
    // The first value after this seed. Seeding again rewinds the sequence, so the same value must
    // come out at the end unless the shake drew from it in between.
    const float expected = Random::Value();
    Random::Seed(42);
    player->PlayFeedbacks();
    for (int i = 0; i < 10; ++i) {
        world.Step(kStep);
    }
    // After 10 frames the flash is down to 0.6 * (1 - 0.167 / 0.25) = 0.2, so reading 0.6 again
    // proves a restart.
    player->PlayFeedbacks();
    EXPECT_FLOAT_EQ(player->flashAlpha(), 0.6f) << "playing again starts over";
    world.Step(kStep);
    EXPECT_EQ(player->timesPlayed(), 2);
    EXPECT_EQ(Random::Value(), expected) << "the shake must not draw from the game's random source";
}

// Reduced motion keeps a feedback to what does not move or cover the screen: no shake and no
// full-screen flash, while a flash round the edges still shows.
TEST_F(FeedbackTest, ReducedMotionDropsTheShakeAndFullScreenFlashButKeepsAnEdgeFlash) {
    struct Case {
        const char* name;
        bool reducedMotion;
        bool edgeFlash;
        bool shakes;
        bool flashes;
    };
    const Case cases[] = {
        {"full-screen flash", false, false, true, true},
        {"edge flash", false, true, true, true},
        {"full-screen flash, reduced motion", true, false, false, false},
        {"edge flash, reduced motion", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one world, so the preference is written in both directions, before the
        // player is made.
        world.preferences().SetInt("reducedMotion", c.reducedMotion ? 1 : 0);
        FeedbackPlayer* player = MakePlayer();
        player->edgeFlash = c.edgeFlash;
        player->PlayFeedbacks();
        float shake = glm::length(player->shakeOffset());
        for (int i = 0; i < 10; ++i) {
            world.Step(kStep);
            // The peak is kept because the offset of a single frame may happen to be close to
            // zero.
            shake = std::max(shake, glm::length(player->shakeOffset()));
        }
        EXPECT_EQ(shake > 0.0f, c.shakes);
        // Ten frames are 0.167 s, still inside the flash's 0.25 s, so a flash that was shown has
        // not yet faded out.
        EXPECT_EQ(player->flashAlpha() > 0.0f, c.flashes);
    }
}
