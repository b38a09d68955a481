#include "engine/backend/SceneScaler.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Slower than this is not keeping up; a display's own pace wavers a little.
constexpr double kSlow = SceneScaler::kTarget * 1.15;
constexpr double kQuick = SceneScaler::kTarget * 1.05;
constexpr int kQuickWindowsToRise = 4;
constexpr int kCeilingWindows = 30;
// A step down must make the frames at least this much quicker to be kept; one that did not is
// not tried again for a minute or two.
constexpr double kPaid = 0.9;
constexpr int kFloorWindows = 120;
constexpr float kRise = 0.05f;
// A stall (a scene loading, a hidden tab) says nothing about the drawing.
constexpr double kStall = 0.25;

}  // namespace

float SceneScaler::Next(double interval) {
    if (!(interval > 0.0) || interval > kStall) {
        count_ = 0;
        seconds_ = 0.0;
        return scale_;
    }
    intervals_[count_++] = interval;
    seconds_ += interval;
    if (count_ == kWindow || (count_ >= kFewest && seconds_ >= kWindowSeconds)) {
        std::nth_element(intervals_, intervals_ + count_ / 2, intervals_ + count_);
        Judge(intervals_[count_ / 2]);
        count_ = 0;
        seconds_ = 0.0;
    }
    return scale_;
}

void SceneScaler::Judge(double typical) {
    if (ceilingWindows_ > 0 && --ceilingWindows_ == 0) {
        ceiling_ = 1.0f;
    }
    if (floorWindows_ > 0 && --floorWindows_ == 0) {
        floor_ = kLowest;
    }
    if (loweredFrom_ > 0.0f) {
        const float from = loweredFrom_;
        loweredFrom_ = 0.0f;
        if (typical > slowBefore_ * kPaid) {
            scale_ = from;
            floor_ = from;
            floorWindows_ = kFloorWindows;
            quickWindows_ = 0;
            return;
        }
    }
    if (typical > kSlow) {
        quickWindows_ = 0;
        if (raised_) {
            ceiling_ = scale_ - kRise * 0.5f;
            ceilingWindows_ = kCeilingWindows;
        }
        raised_ = false;
        // The scene's cost goes with its pixels, the square of the share.
        const auto wanted = static_cast<float>(scale_ * std::sqrt(kTarget / typical) * 0.95);
        const float next = std::max(floor_, std::min(wanted, scale_ - kRise));
        if (next < scale_) {
            loweredFrom_ = scale_;
            slowBefore_ = typical;
            scale_ = next;
        }
        return;
    }
    raised_ = false;
    if (typical > kQuick) {
        quickWindows_ = 0;
        return;
    }
    const float next = std::min(1.0f, scale_ + kRise);
    if (++quickWindows_ >= kQuickWindowsToRise && next > scale_ && next <= ceiling_ + 1e-4f) {
        quickWindows_ = 0;
        scale_ = next;
        raised_ = true;
    }
}

}  // namespace engine
