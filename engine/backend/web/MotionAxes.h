#pragma once

#include "engine/Math.h"

namespace engine {

// The page's device motion (accelerationIncludingGravity, m/s², along the phone's own axes) as
// the game's acceleration in g along the screen's axes: x to the right of the picture, y up it,
// z out of the glass. A phone lying still face up reads (0, 0, -1), as the steering expects.
// `angle` is the screen's rotation in degrees (screen.orientation.angle: 0 portrait, 90 when the
// phone is turned a quarter anticlockwise, 270 clockwise); the picture turns against the phone,
// so the phone's axes are turned by the same angle to land on the picture's.
inline Vec3 AccelerationFromMotion(Vec3 motion, int angle) {
    constexpr float kGravity = 9.80665f;
    // The sensor reports the push that holds the phone up; the game wants the pull of gravity.
    const Vec3 g = -motion / kGravity;
    switch (((angle % 360) + 360) % 360) {
        case 90:
            return {-g.y, g.x, g.z};
        case 180:
            return {-g.x, -g.y, g.z};
        case 270:
            return {g.y, -g.x, g.z};
        default:
            return g;
    }
}

}  // namespace engine
