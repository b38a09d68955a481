#include <gtest/gtest.h>

#include "engine/World.h"

using namespace engine;

TEST(Input, KeyWentDownOnlyInTheFirstFrameItIsHeld) {
    Input input;
    input.SetKey(Key::N, true);
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::N));
    input.BeginFrame();
    EXPECT_TRUE(input.GetKey(Key::N));
    EXPECT_FALSE(input.GetKeyDown(Key::N));
    input.SetKey(Key::N, false);
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyUp(Key::N));
}

TEST(Input, TappedKeyIsHeldForExactlyOneFrame) {
    Input input;
    input.TapKey(Key::Space);
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::Space));
    input.BeginFrame();
    EXPECT_FALSE(input.GetKey(Key::Space));
}

TEST(Input, TouchPhasesAdvanceFromBeganToEnded) {
    Input input;
    input.TouchDown(1, {100, 200});
    input.BeginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    input.BeginFrame();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Stationary);
    input.TouchMove(1, {150, 200});
    input.BeginFrame();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(input.touches()[0].position.x, 150);
    input.TouchUp(1);
    input.BeginFrame();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    input.BeginFrame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(Input, AccelerometerMayBeAbsent) {
    Input input;
    input.BeginFrame();
    EXPECT_FALSE(input.acceleration().has_value());
    input.SetAcceleration(Vec3(0.3f, 0, 0));
    input.BeginFrame();
    ASSERT_TRUE(input.acceleration().has_value());
    EXPECT_FLOAT_EQ(input.acceleration()->x, 0.3f);
}

TEST(Input, KeyNamesRoundTrip) {
    EXPECT_EQ(KeyFromName("N"), Key::N);
    EXPECT_EQ(KeyFromName("Space"), Key::Space);
    EXPECT_EQ(KeyFromName("nope"), Key::Unknown);
    EXPECT_EQ(KeyName(Key::Left), "Left");
}

TEST(Input, FocusLossAndGainAreSeenForOneFrame) {
    engine::Input input;
    input.BeginFrame();
    EXPECT_TRUE(input.focused());
    input.SetFocused(false);
    input.BeginFrame();
    EXPECT_FALSE(input.focused());
    EXPECT_TRUE(input.focusLost());
    input.BeginFrame();
    EXPECT_FALSE(input.focusLost());
    input.SetFocused(true);
    input.BeginFrame();
    EXPECT_TRUE(input.focusGained());
}
