#include <gtest/gtest.h>

#include <cmath>

#include "player/MapHarness.h"

using namespace map_test;

namespace {

constexpr int kSwipe = 2;

// The swipe moves the car towards the finger by a quarter of its offset from the anchor, in
// pixels, times 0.08 per second.
float PerFrame(float fingerOffset) {
    return fingerOffset * 0.25f * 0.08f * kFrame;
}

struct SwipeMap : Map {
    SwipeMap() : Map({.inputMethod = kSwipe}) { Frames(1); }

    void Down() {
        world.input().TouchDown(0, kRoadPoint);
        Frames(1);
    }
    // The finger `offset` pixels right of where it went down.
    void MoveTo(float offset) {
        world.input().TouchMove(0, kRoadPoint + engine::Vec2(offset, 0.0f));
    }
    float StepX() {
        const float x = PlayerPosition().x;
        Frames(1);
        return PlayerPosition().x - x;
    }
};

}  // namespace

TEST(TouchInputTest, FingerHeldAwayFromTheAnchorSlowsDownOrOvershootsTheRoadEdge) {
    for (const float offset : {-400.0f, 400.0f}) {
        SCOPED_TRACE(offset);
        SwipeMap map;
        map.Down();
        map.MoveTo(offset);
        // Constant as long as the finger holds still; the body's slight yaw costs under 1 %.
        float slowest = map.StepX(), fastest = slowest;
        for (int frame = 1; frame < 30; ++frame) {
            const float step = map.StepX();
            slowest = std::abs(step) < std::abs(slowest) ? step : slowest;
            fastest = std::abs(step) > std::abs(fastest) ? step : fastest;
        }
        EXPECT_NEAR(slowest, PerFrame(offset), 0.01f * std::abs(PerFrame(offset)));
        EXPECT_NEAR(fastest, PerFrame(offset), 0.01f * std::abs(PerFrame(offset)));
        const float edge = offset < 0.0f ? -kRoadEdge : kRoadEdge;
        map.Seconds(2.0f);
        EXPECT_FLOAT_EQ(map.PlayerPosition().x, edge);
        EXPECT_FLOAT_EQ(map.PlayerPosition().y, 0.5f);
        EXPECT_FLOAT_EQ(map.PlayerPosition().z, 0.0f);
        // Held for over the contact's 1 s hold, the lift still ends the swipe.
        EXPECT_TRUE(map.player->IsMoving());
        map.world.input().TouchUp(0);
        map.Frames(1);
        EXPECT_FALSE(map.player->IsMoving());
    }
}

TEST(TouchInputTest, FingerMovingBackKeepsTheOldAnchorOrKeepsTheCarMoving) {
    SwipeMap map;
    map.Down();
    map.MoveTo(-400.0f);
    map.Frames(10);
    map.MoveTo(-200.0f);  // back towards where it went down: the anchor jumps to the finger
    map.Frames(2);
    const float x = map.PlayerPosition().x;
    map.Frames(30);
    EXPECT_FLOAT_EQ(map.PlayerPosition().x, x);

    // From the new anchor a further 100 pixels move the car as 100 do, not as 300.
    map.MoveTo(-300.0f);
    EXPECT_NEAR(map.StepX(), PerFrame(-100.0f), 0.01f * std::abs(PerFrame(-100.0f)));

    map.world.input().TouchUp(0);
    map.Frames(1);
    EXPECT_FALSE(map.player->IsMoving());
    const float released = map.PlayerPosition().x;
    map.Frames(60);
    EXPECT_FLOAT_EQ(map.PlayerPosition().x, released);
    // Released, the car turns back to straight ahead.
    EXPECT_GT(std::abs(glm::dot(map.player->object().rotation(), engine::IdentityRotation())),
              0.99999f);
}

TEST(TouchInputTest, TouchDuringAControlFreezeSwipesOnceControlReturns) {
    SwipeMap map;
    map.Crash(kAhead);
    ASSERT_FALSE(map.player->HasControl());
    const float x = map.PlayerPosition().x;
    map.Down();
    map.MoveTo(-400.0f);
    map.Seconds(1.0f);
    ASSERT_TRUE(map.player->HasControl());
    map.Seconds(0.5f);
    EXPECT_FLOAT_EQ(map.PlayerPosition().x, x);
    EXPECT_FALSE(map.player->IsMoving());

    // The next touch swipes, at the road's speed factor that the hit left behind.
    map.world.input().TouchUp(0);
    map.Frames(1);
    map.Down();
    map.MoveTo(-400.0f);
    const float expected = PerFrame(-400.0f) * map.gm->GlobalSpeedMultiplier();
    EXPECT_NEAR(map.StepX(), expected, 0.01f * std::abs(expected));
}

// Switching away from swipe during a touch takes the end handler away; the swipe must stop with
// it, not steer on after the lift.
TEST(TouchInputTest, SwitchingAwayFromSwipeMidTouchStopsTheSwipe) {
    for (const int method : {0, 1}) {
        SCOPED_TRACE(method);
        SwipeMap map;
        map.Down();
        map.MoveTo(-400.0f);
        map.Frames(5);
        ASSERT_TRUE(map.player->IsMoving());
        // As the settings panel announces a new method.
        map.player->OnSwitchInput(method);
        EXPECT_FALSE(map.player->IsMoving());
        map.world.input().TouchUp(0);
        map.Frames(1);
        const float x = map.PlayerPosition().x;
        map.Frames(60);
        EXPECT_FLOAT_EQ(map.PlayerPosition().x, x) << "the car drifted after the lift";
    }
}
