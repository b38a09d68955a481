#pragma once

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Math.h"

namespace engine {

// A screen-effect feedback sequence: a short camera shake and a flash of colour over the screen,
// or round its edges only. It runs on real time, so it plays the same while time is slowed or
// stopped. With the "reducedMotion" preference on it plays no shake and no full-screen flash; an
// edge flash still shows.
class FeedbackPlayer : public Behaviour {
public:
    float shakeAmplitude = 0.25f;  // scene units
    float shakeDuration = 0.3f;    // seconds
    Color flashColor{1.0f, 1.0f, 1.0f, 0.35f};
    float flashDuration = 0.15f;  // seconds
    bool edgeFlash = false;       // a frame round the screen's edges instead of all of it

    void PlayFeedbacks();
    bool isPlaying() const;
    int timesPlayed() const { return timesPlayed_; }
    // What the renderer applies this frame: the camera's offset and the flash's alpha.
    Vec3 shakeOffset() const { return shakeOffset_; }
    float flashAlpha() const;

    void Update() override;

private:
    float elapsed_ = 0.0f;
    bool still_ = false;  // this play has no shake
    bool dark_ = false;   // this play has no flash
    bool playing_ = false;
    int timesPlayed_ = 0;
    Vec3 shakeOffset_{0.0f};
};

}  // namespace engine
