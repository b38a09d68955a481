#pragma once

#include <cstdint>

namespace powerlane {

// When a window or page draws its next frame. While the picture moves or the player acts, every
// frame of the display; once the picture has stood still, with no input, for a tenth of a second
// (a paused run, a menu at rest), ten frames a second, and input draws the next frame at once.
// Only the pace changes: each frame still steps the game by the real time since the last.
class FramePacer {
public:
    // What a resting screen draws: ten frames a second.
    static constexpr double kRestingInterval = 0.1;
    // How long the picture must stand still before the pace drops.
    static constexpr double kStillBeforeResting = 0.1;
    // A stall (a dragged window, a breakpoint) is not played back as one long frame, and a frame
    // never counts as no time at all.
    static constexpr double kLongestFrame = 0.1;
    static constexpr double kShortestFrame = 0.001;
    // Where the display's rate is unknown.
    static constexpr double kDefaultRefreshRate = 60.0;

    // `refreshRate`: the display's frames per second, 0 or less when unknown.
    FramePacer(double refreshRate, double now);

    // After each frame, which began at `start`: the digest of its picture and whether its input
    // changed.
    void Drew(double start, uint64_t picture, bool inputChanged);
    // Something outside the frame changed what the next one shows: draw at the display's pace.
    void Wake(double now);

    // The picture stands still: the next frame waits for input or for kRestingInterval.
    bool resting() const { return resting_; }
    // When the next frame is due, without input.
    double nextFrameAt() const;
    // Whether a frame asked for at `now` draws: the page's animation callback comes at the
    // display's pace and draws only when this says so.
    bool Due(double now, bool inputWaiting) const;
    // The real step of a frame that begins at `now`: the time since the last frame, at least
    // kShortestFrame and at most kLongestFrame (kLongestFrame beyond the tenth while resting, so
    // a resting frame carries all the real time that passed).
    double StepAt(double now) const;
    double frameInterval() const { return interval_; }

private:
    double interval_;
    double lastStart_;
    double lastChange_;
    uint64_t lastPicture_ = 0;
    bool resting_ = false;
};

}  // namespace powerlane
