#include <algorithm>

#include <gtest/gtest.h>

#include "engine/backend/SceneScaler.h"

using engine::SceneScaler;

namespace {

// Frames of a page that draws the scene in `cost` seconds at full resolution, its cost going
// with the scene's pixels, at a display that shows a frame every 60th of a second at most.
float Frames(SceneScaler& scaler, int frames, double cost) {
    for (int i = 0; i < frames; ++i) {
        const double s = scaler.scale();
        scaler.Next(std::max(SceneScaler::kTarget, cost * s * s));
    }
    return scaler.scale();
}

}  // namespace

TEST(SceneScaler, SlowFramesLowerTheSceneUntilItKeepsUpButNeverBelowHalf) {
    SceneScaler scaler;
    const float kept = Frames(scaler, 300, 0.040);
    EXPECT_LT(kept, 0.7f);
    EXPECT_GE(kept, 0.6f) << "lowered only as far as it must";
    EXPECT_LE(0.040 * kept * kept, SceneScaler::kTarget * 1.15);

    SceneScaler hopeless;
    EXPECT_FLOAT_EQ(Frames(hopeless, 600, 0.2), SceneScaler::kLowest);
}

TEST(SceneScaler, QuickFramesKeepFullResolutionAndBringItBack) {
    SceneScaler scaler;
    EXPECT_FLOAT_EQ(Frames(scaler, 600, 0.010), 1.0f);
    Frames(scaler, 300, 0.050);
    EXPECT_LT(scaler.scale(), 1.0f);
    EXPECT_FLOAT_EQ(Frames(scaler, 3000, 0.010), 1.0f) << "the page got quicker again";
}

// A software rasteriser may spend its time on the triangles and on the screen's own pass, not
// on the scene's pixels: a blurrier scene would then buy nothing.
TEST(SceneScaler, FramesThatALowerSceneDoesNotMakeQuickerKeepTheFullResolution) {
    SceneScaler scaler;
    int lowered = 0;
    const int frames = 3600;  // two minutes at 30 frames a second
    for (int i = 0; i < frames; ++i) {
        scaler.Next(0.033);
        lowered += scaler.scale() < 1.0f ? 1 : 0;
    }
    EXPECT_LT(lowered, frames / 20) << "a lower scene is tried only now and then";

    // Where lowering pays at first but not below some level, the scene stays at that level.
    SceneScaler partly;
    float last = 1.0f;
    int changes = 0;
    for (int i = 0; i < frames; ++i) {
        const double s = partly.scale();
        partly.Next(std::max(SceneScaler::kTarget, 0.022 + 0.020 * s * s * s * s));
        changes += partly.scale() != last ? 1 : 0;
        last = partly.scale();
    }
    EXPECT_LT(last, 0.9f);
    EXPECT_GT(last, SceneScaler::kLowest);
    EXPECT_LE(changes, 12) << "settled at " << last;
}

TEST(SceneScaler, LevelTooSlowIsNotTriedAgainAtOnceAndStallsAreNoMeasure) {
    SceneScaler scaler;
    Frames(scaler, 600, 0.024);
    const float settled = scaler.scale();
    // Over the next half minute the scale may try one step up, find it slow, and not pump.
    int changes = 0;
    float last = settled;
    for (int i = 0; i < 1800; ++i) {
        Frames(scaler, 1, 0.024);
        changes += scaler.scale() != last ? 1 : 0;
        last = scaler.scale();
    }
    EXPECT_LE(changes, 4) << "settled at " << settled;
    EXPECT_LE(0.024 * last * last, SceneScaler::kTarget * 1.15);

    // A scene loading holds the frame for a second; a hidden tab for minutes.
    const float before = scaler.scale();
    for (int i = 0; i < 100; ++i) {
        scaler.Next(i % 2 == 0 ? 1.0 : 300.0);
    }
    EXPECT_FLOAT_EQ(scaler.scale(), before);
}
