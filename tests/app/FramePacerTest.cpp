#include "app/FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

using powerlane::FramePacer;

namespace {

// The window's loop on a clock of its own: a frame is drawn when the pacer says it is due, or
// at once when input comes first while the picture rests. `picture(t)` is what a frame drawn at
// t shows; an input is seen by the first frame drawn at or after it.
struct Loop {
    explicit Loop(double refreshRate = 60.0) : pacer(refreshRate, 0.0) {}

    void Run(double until, const std::function<uint64_t(double)>& picture,
             std::vector<double> inputs = {}) {
        std::sort(inputs.begin(), inputs.end());
        size_t next = 0;
        while (true) {
            double at = std::max(now, pacer.nextFrameAt());
            if (pacer.resting() && next < inputs.size() && inputs[next] < at) {
                at = std::max(now, inputs[next]);
            }
            if (at >= until) {
                return;
            }
            now = at;
            bool input = false;
            for (; next < inputs.size() && inputs[next] <= now; ++next) {
                input = true;
                delays.push_back(now - inputs[next]);
            }
            frames.push_back(now);
            pacer.Drew(now, picture(now), input);
            now += 0.002;  // the frame's own work
        }
    }
    int FramesBetween(double from, double to) const {
        return static_cast<int>(std::count_if(frames.begin(), frames.end(),
                                              [&](double t) { return t >= from && t < to; }));
    }

    FramePacer pacer;
    double now = 0.0;
    std::vector<double> frames;
    std::vector<double> delays;  // from each input to the frame that saw it
};

uint64_t Still(double) {
    return 7;
}

// A new picture every frame, as a turning showcase or a run draws.
uint64_t Moving(double t) {
    return static_cast<uint64_t>(t * 1e6);
}

}  // namespace

TEST(FramePacer, MovingPictureIsDrawnAtTheDisplaysRateAndNoFaster) {
    const struct {
        double refreshRate;
        int framesInTenSeconds;
    } cases[] = {{60.0, 600}, {144.0, 1440}, {0.0, 600}, {-1.0, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refreshRate);
        Loop loop(c.refreshRate);
        loop.Run(10.0, Moving);
        EXPECT_NEAR(loop.FramesBetween(0.0, 10.0), c.framesInTenSeconds, 2);
        EXPECT_FALSE(loop.pacer.resting());
    }
}

TEST(FramePacer, StillPictureRestsAfterATenthAndIsDrawnTenTimesASecond) {
    Loop loop;
    loop.Run(10.0, Still);
    EXPECT_TRUE(loop.pacer.resting());
    EXPECT_LE(loop.FramesBetween(0.0, 0.2), 14);
    EXPECT_LE(loop.FramesBetween(1.0, 10.0), 90);
    EXPECT_GE(loop.FramesBetween(1.0, 10.0), 85);
}

TEST(FramePacer, PictureThatMovesAgainIsDrawnAtFullRateFromTheFrameThatShowsIt) {
    Loop loop;
    loop.Run(5.0, [](double t) { return t < 2.0 ? Still(t) : Moving(t); });
    EXPECT_LE(loop.FramesBetween(1.0, 2.0), 10);
    // The first moving frame comes within the resting tenth; from then on every display frame.
    EXPECT_GE(loop.FramesBetween(2.1, 3.1), 59);
}

TEST(FramePacer, InputOnAStillScreenIsDrawnAtOnceAndKeepsFullRateForATenth) {
    Loop loop;
    const std::vector<double> inputs = {1.0, 2.037, 3.5, 3.51, 3.52, 4.999};
    loop.Run(6.0, Still, inputs);
    ASSERT_EQ(loop.delays.size(), inputs.size());
    for (const double delay : loop.delays) {
        // Never the rest of a resting tenth, at most the display frame under way.
        EXPECT_LE(delay, 1.0 / 60.0 + 0.003);
    }
    EXPECT_GE(loop.FramesBetween(2.037, 2.137), 6);
    EXPECT_TRUE(loop.pacer.resting());
}

TEST(FramePacer, PageDrawsARestingFrameOnlyWhenItIsDueOrInputWaits) {
    FramePacer pacer(60.0, 0.0);
    double t = 0.0;
    for (; !pacer.resting(); t += 1.0 / 60.0) {
        pacer.Drew(t, 7, false);
    }
    const double last = t - 1.0 / 60.0;
    const struct {
        double after;
        bool input;
        bool due;
    } cases[] = {{0.017, false, false},
                 {0.099, false, false},
                 {0.100, false, true},
                 {0.017, true, true},
                 {0.250, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        EXPECT_EQ(pacer.Due(last + c.after, c.input), c.due);
    }
    // The page's own calls (a scene loaded from outside) draw the next animation frame.
    pacer.Wake(last + 0.02);
    EXPECT_TRUE(pacer.Due(last + 0.021, false));
}

TEST(FramePacer, StepIsTheRealTimeSinceTheLastFrameWithinItsBounds) {
    const struct {
        bool resting;
        double elapsed;
        double step;
    } cases[] = {
        {false, 1.0 / 60.0, 1.0 / 60.0},
        {false, 0.0, FramePacer::kShortestFrame},
        {false, 5.0, FramePacer::kLongestFrame},
        // A resting frame carries its whole tenth, so sound and real-time waits keep their pace.
        {true, 0.1, 0.1},
        {true, 0.117, 0.117},
        {true, 5.0, FramePacer::kRestingInterval + FramePacer::kLongestFrame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        FramePacer pacer(60.0, 0.0);
        double t = 0.0;
        for (int i = 0; i < 20; ++i, t += 1.0 / 60.0) {
            pacer.Drew(t, c.resting ? 7 : static_cast<uint64_t>(i), false);
        }
        ASSERT_EQ(pacer.resting(), c.resting);
        EXPECT_NEAR(pacer.StepAt(t - 1.0 / 60.0 + c.elapsed), c.step, 1e-9);
    }
}
