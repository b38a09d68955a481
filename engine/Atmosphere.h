#pragma once

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Math.h"

namespace engine {

// A scene's light and air: the sky the road fades into, how far the haze starts and ends, the
// sun's direction and strength, and the light that reaches faces the sun does not. A scene without
// one is lit as a clear day.
class Atmosphere : public Behaviour {
public:
    Color skyColor{0.72f, 0.83f, 0.93f, 1.0f};
    float fogStart = 45.0f;
    float fogEnd = 190.0f;
    // Towards the sun: high, from the front left, so the cars' near sides are lit.
    Vec3 sunDirection{-0.35f, 0.85f, -0.4f};
    float sunStrength = 0.56f;
    // The light from everywhere, and the extra from the sky on faces that look up.
    float ambient = 0.34f;
    float skyLight = 0.24f;
};

}  // namespace engine
