/*
 * Plays the shake and the flash from one clock. PlayFeedbacks restarts it and settles for the
 * whole play what reduced motion leaves out, Update advances it and refreshes the offset, and the
 * flash alpha is worked out on demand from the same elapsed time.
 */
#include "engine/Feedback.h"

#include <algorithm>
#include <cmath>

#include "engine/Preferences.h"
#include "engine/World.h"

namespace engine {
namespace {

// Shake from sines of unrelated frequencies: irregular to the eye, the same on every run, and
// it leaves the game's random sequence alone.
Vec3 Jitter(float t, int seed) {
    const float phase = static_cast<float>(seed) * 1.618f;
    Vec3 d(std::sin(t * 97.0f + phase), std::sin(t * 71.0f + phase * 2.3f), 0.0f);
    const float length = glm::length(d);
    return length > 1.0f ? d / length : d;
}

}  // namespace

void FeedbackPlayer::PlayFeedbacks() {
    elapsed_ = 0.0f;
    playing_ = true;
    ++timesPlayed_;
    const bool reduced = world().preferences().GetInt("reducedMotion", 0) != 0;
    still_ = reduced || shakeDuration <= 0.0f;
    dark_ = reduced && !edgeFlash;
    // Set at once, so a frame drawn before the next Update already has its offset; the play count
    // as seed makes successive plays differ.
    shakeOffset_ = still_ ? Vec3(0.0f) : Jitter(0.0f, timesPlayed_) * std::abs(shakeAmplitude);
}

bool FeedbackPlayer::isPlaying() const {
    return playing_ && (elapsed_ < shakeDuration || elapsed_ < flashDuration);
}

float FeedbackPlayer::flashAlpha() const {
    // The duration test also guards the division below: a flashDuration of 0 returns here.
    if (!playing_ || dark_ || elapsed_ >= flashDuration) {
        return 0.0f;
    }
    return flashColor.a * (1.0f - elapsed_ / flashDuration);
}

void FeedbackPlayer::Update() {
    if (!playing_) {
        return;
    }
    elapsed_ += world().time().unscaledDeltaTime;
    if (!still_ && elapsed_ < shakeDuration) {
        // With the default values, 0.15 s into the 0.3 s shake the fade is 0.5, so the offset is
        // at most 0.125 units long.
        const float fade = 1.0f - elapsed_ / shakeDuration;
        shakeOffset_ = Jitter(elapsed_, timesPlayed_) * (std::abs(shakeAmplitude) * fade);
    } else {
        shakeOffset_ = Vec3(0.0f);
    }
    if (!isPlaying()) {
        playing_ = false;
    }
}

}  // namespace engine
