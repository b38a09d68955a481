#include <gtest/gtest.h>

#include "engine/backend/web/MotionAxes.h"

namespace {

constexpr float g = 9.80665f;

struct Case {
    const char* what;
    engine::Vec3 motion;  // as the page reports it, along the phone's axes
    int angle;
    engine::Vec3 expected;  // in g, along the picture's axes
};

}  // namespace

// A phone's tilt lands on the axes the steering reads, however the screen is turned: tipping the
// picture's right edge down gives +x.
TEST(MotionAxes, TiltLandsOnThePicturesAxesInEveryOrientation) {
    const Case cases[] = {
        {"flat, face up", {0, 0, g}, 0, {0, 0, -1}},
        {"portrait, right edge down", {-g * 0.5f, 0, g * 0.866f}, 0, {0.5f, 0, -0.866f}},
        {"upright portrait", {0, g, 0}, 0, {0, -1, 0}},
        // Turned a quarter anticlockwise: the phone's top is on the left, its right side is up.
        {"landscape 90, picture's right edge down",
         {0, g * 0.5f, g * 0.866f},
         90,
         {0.5f, 0, -0.866f}},
        {"landscape 90, upright", {g, 0, 0}, 90, {0, -1, 0}},
        {"landscape 270, picture's right edge down",
         {0, -g * 0.5f, g * 0.866f},
         270,
         {0.5f, 0, -0.866f}},
        {"landscape -90 is 270", {0, -g * 0.5f, g * 0.866f}, -90, {0.5f, 0, -0.866f}},
        {"upside down, picture's right edge down",
         {g * 0.5f, 0, g * 0.866f},
         180,
         {0.5f, 0, -0.866f}},
    };
    for (const Case& c : cases) {
        const engine::Vec3 a = engine::AccelerationFromMotion(c.motion, c.angle);
        EXPECT_NEAR(a.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(a.y, c.expected.y, 1e-4f) << c.what;
        EXPECT_NEAR(a.z, c.expected.z, 1e-4f) << c.what;
    }
}
