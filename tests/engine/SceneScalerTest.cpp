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
