/*
 * Decides when frames are drawn and how long a step each one covers: Drew notes every finished
 * frame, and the other methods answer from those notes.
 */
#include "app/FramePacer.h"

#include <algorithm>

namespace powerlane {

// The last start is put one interval back, so the first frame is due at once.
FramePacer::FramePacer(double refreshRate, double now)
    : interval_(1.0 / (refreshRate > 0.0 ? refreshRate : kDefaultRefreshRate)),
      lastStart_(now - interval_),
      lastChange_(now) {}

void FramePacer::Drew(double start, uint64_t picture, bool inputChanged) {
    if (inputChanged || picture != lastPicture_) {
        lastChange_ = start;
    }
    lastPicture_ = picture;
    lastStart_ = start;
    resting_ = start - lastChange_ >= kStillBeforeResting;
}

// lastStart_ stays, so the next step still covers the time rested.
void FramePacer::Wake(double now) {
    lastChange_ = now;
    resting_ = false;
}

double FramePacer::nextFrameAt() const {
    return lastStart_ + (resting_ ? kRestingInterval : interval_);
}

bool FramePacer::Due(double now, bool inputWaiting) const {
    return !resting_ || inputWaiting || now >= nextFrameAt();
}

double FramePacer::StepAt(double now) const {
    const double longest = kLongestFrame + (resting_ ? kRestingInterval : 0.0);
    return std::clamp(now - lastStart_, kShortestFrame, longest);
}

}  // namespace powerlane
