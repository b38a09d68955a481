#pragma once

#include <cstdint>

namespace engine {

// The clock of the frame loop. Game time is scaled; real (unscaled) time is not.
struct Time {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    float timeScale = 1.0f;
    int64_t frameCount = 0;

    void Advance(float unscaledDt) {
        unscaledDeltaTime = unscaledDt;
        deltaTime = unscaledDt * timeScale;
        unscaledTime += unscaledDt;
        time += deltaTime;
        ++frameCount;
    }
};

}  // namespace engine
