/*
 * Checks what Input reports from frame to frame for keys, mouse buttons, touches, focus and the
 * accelerometer, without actions or a running world. Setters record what the outside reports, and
 * BeginFrame turns it into the state of the next frame, so each check comes after a BeginFrame.
 * Edges such as a key going down or the focus being lost last one frame. The later tests cover
 * several writes between two frames, the slots that fingers keep, and the changed() flag.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/World.h"

using namespace engine;

TEST(Input, KeyWentDownOnlyInTheFirstFrameItIsHeld) {
    Input input;
    input.SetKey(Key::N, true);
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::N));
    // A second frame with no new write: the key is still held, but its press is no longer news.
    // Code that acts on GetKeyDown therefore runs once per press.
    input.BeginFrame();
    EXPECT_TRUE(input.GetKey(Key::N));
    EXPECT_FALSE(input.GetKeyDown(Key::N));
    input.SetKey(Key::N, false);
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyUp(Key::N));
}

TEST(Input, TappedKeyIsHeldForExactlyOneFrame) {
    Input input;
    // The tap needs no matching release. The first frame sees the key go down and the next one
    // already finds it up.
    input.TapKey(Key::Space);
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::Space));
    input.BeginFrame();
    EXPECT_FALSE(input.GetKey(Key::Space));
}

TEST(Input, TouchPhasesAdvanceFromBeganToEnded) {
    Input input;
    input.TouchDown(1, {100, 200});
    input.BeginFrame();
    // touches() is indexed by position in the list, not by finger id: finger 1 is at index 0 here.
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    input.BeginFrame();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Stationary);
    input.TouchMove(1, {150, 200});
    input.BeginFrame();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(input.touches()[0].position.x, 150);
    input.TouchUp(1);
    input.BeginFrame();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    // An ended touch stays in the list for one frame, so that readers can see the lift, and is
    // gone in the next.
    input.BeginFrame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(Input, AccelerometerMayBeAbsent) {
    Input input;
    input.BeginFrame();
    // An empty optional means that no reading has ever arrived, which callers can tell apart from
    // a reading of zero.
    EXPECT_FALSE(input.acceleration().has_value());
    input.SetAcceleration(Vec3(0.3f, 0, 0));
    input.BeginFrame();
    ASSERT_TRUE(input.acceleration().has_value());
    EXPECT_FLOAT_EQ(input.acceleration()->x, 0.3f);
}

TEST(Input, KeyNamesRoundTrip) {
    EXPECT_EQ(KeyFromName("N"), Key::N);
    EXPECT_EQ(KeyFromName("Space"), Key::Space);
    // A name that is not recognised gives Key::Unknown rather than an error, so callers have to
    // check for it.
    EXPECT_EQ(KeyFromName("nope"), Key::Unknown);
    EXPECT_EQ(KeyName(Key::Left), "Left");
}

TEST(Input, FocusLossAndGainAreSeenForOneFrame) {
    engine::Input input;
    input.BeginFrame();
    // Input starts out focused, so a program that never reports focus does not look as if it were
    // in the background.
    EXPECT_TRUE(input.focused());
    input.SetFocused(false);
    input.BeginFrame();
    EXPECT_FALSE(input.focused());
    EXPECT_TRUE(input.focusLost());
    input.BeginFrame();
    EXPECT_FALSE(input.focusLost());
    input.SetFocused(true);
    input.BeginFrame();
    EXPECT_TRUE(input.focusGained());
}

// A writer (window, page, test) may report several changes between two frames; each press must
// still be seen as a press, in order, with its own moves.
TEST(Input, PressesBetweenFramesAreNeverLost) {
    struct Seen {
        TouchPhase phase;
        Vec2 at;
    };
    struct Case {
        // Names what would be wrong if the case failed, not what is expected. The expected
        // behaviour is in frames.
        const char* fault;
        void (*held)(Input&);    // writes seen by one frame before the case
        void (*writes)(Input&);  // all between two frames
        // The touches expected after each BeginFrame that follows the writes, starting with the
        // first. An empty entry means that no touch is left.
        std::vector<std::vector<Seen>> frames;
    };
    const Vec2 a{100, 200}, b{300, 400}, c{320, 440};
    const Case cases[] = {
        {"a tap lifted before the frame is only ever seen as ended",
         [](Input&) {},
         [](Input& in) {
             in.TouchDown(0, {100, 200});
             in.TouchUp(0);
         },
         {{{TouchPhase::Began, a}}, {{TouchPhase::Ended, a}}, {}}},
        {"a finger lifted and put down again with its id vanishes for its second press",
         [](Input& in) {
             in.TouchDown(0, {100, 200});
         },
         [](Input& in) {
             // Finger 0 is already down at a. The first frame must show its lift at a, untouched
             // by the later writes; the second shows the new press. The move made before that
             // press was ever seen is folded into it, so it begins at c and not at b, and then
             // rests there.
             in.TouchUp(0);
             in.TouchDown(0, {300, 400});
             in.TouchMove(0, {320, 440});
         },
         {{{TouchPhase::Ended, a}}, {{TouchPhase::Began, c}}, {{TouchPhase::Stationary, c}}}},
        {"a tap and a second press of the same id in one gap lose the second",
         [](Input&) {},
         [](Input& in) {
             in.TouchDown(0, {100, 200});
             in.TouchUp(0);
             in.TouchDown(0, {300, 400});
             in.TouchMove(0, {320, 440});
         },
         {{{TouchPhase::Began, a}}, {{TouchPhase::Ended, a}}, {{TouchPhase::Began, c}}}},
        {"a flood of taps of one id is one tap, and a finger put down after it is not queued",
         [](Input&) {},
         [](Input& in) {
             // The 3000 taps come out as one Began and one Ended, so a burst cannot hold up later
             // input for thousands of frames. The finger put down last and still held is the one
             // that must follow, at b.
             for (int tap = 0; tap < 3000; ++tap) {
                 in.TouchDown(0, {100, 200});
                 in.TouchUp(0);
             }
             in.TouchDown(0, {300, 400});
         },
         {{{TouchPhase::Began, a}}, {{TouchPhase::Ended, a}}, {{TouchPhase::Began, b}}}},
        {"moves after a lift move the lifted finger",
         [](Input& in) {
             in.TouchDown(0, {100, 200});
         },
         [](Input& in) {
             in.TouchMove(0, {300, 400});
             in.TouchUp(0);
             // The finger is already up, so this move is dropped: the touch ends at b, its last
             // place before the lift, and never reaches c.
             in.TouchMove(0, {320, 440});
         },
         {{{TouchPhase::Ended, b}}, {}}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.fault);
        Input input;
        cs.held(input);
        // Runs even when held writes nothing, so in all cases the writes land between two frames
        // and not before the first.
        input.BeginFrame();
        cs.writes(input);
        for (size_t frame = 0; frame < cs.frames.size(); ++frame) {
            input.BeginFrame();
            const auto& expected = cs.frames[frame];
            ASSERT_EQ(input.touchCount(), static_cast<int>(expected.size())) << "frame " << frame;
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(input.touches()[i].phase, expected[i].phase) << "frame " << frame;
                EXPECT_EQ(input.touches()[i].position, expected[i].at) << "frame " << frame;
            }
        }
    }
}

TEST(Input, KeyAndButtonLetGoBetweenFramesAreHeldForOneFrame) {
    Input input;
    input.SetTouchSimulation(true);
    input.SetMousePosition({50, 60});
    input.SetKey(Key::U, true);
    input.SetKey(Key::U, false);
    input.SetMouseButton(0, true);
    input.SetMouseButton(0, false);
    // Press and release were both written before this frame. It shows the press alone and leaves
    // the release to the next one; taking only the latest state would lose the click altogether.
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::U));
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    ASSERT_EQ(input.touchCount(), 1) << "the simulated touch sees the click too";
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyUp(Key::U));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    input.BeginFrame();
    EXPECT_FALSE(input.GetKey(Key::U));
    EXPECT_EQ(input.touchCount(), 0);
}

// touch0 is a slot, not "the oldest finger": a finger already held keeps its slot.
TEST(Input, FingersKeepTheirSlotsAndANewFingerTakesTheFreeFirstOne) {
    Input input;
    input.TouchDown(7, {100, 100});
    input.TouchDown(8, {900, 100});
    input.BeginFrame();
    ASSERT_NE(input.TouchInSlot(0), nullptr);
    ASSERT_NE(input.TouchInSlot(1), nullptr);
    EXPECT_EQ(input.TouchInSlot(0)->id, 7);
    EXPECT_EQ(input.TouchInSlot(1)->id, 8);

    input.TouchUp(7);
    // The lifted finger still fills slot 0 in this frame as Ended. Only the frame after it finds
    // the slot empty, which is when a new finger can be seen to take it.
    input.BeginFrame();
    ASSERT_NE(input.TouchInSlot(0), nullptr);
    EXPECT_EQ(input.TouchInSlot(0)->phase, TouchPhase::Ended);
    input.BeginFrame();
    EXPECT_EQ(input.TouchInSlot(0), nullptr) << "the held finger must not become touch0";
    ASSERT_NE(input.TouchInSlot(1), nullptr) << "the held finger lost its slot";
    EXPECT_EQ(input.TouchInSlot(1)->id, 8);

    // Slot 0 is free and slot 1 is taken, so finger 9 goes into slot 0, in front of finger 8 which
    // has been down longer.
    input.TouchDown(9, {500, 500});
    input.BeginFrame();
    ASSERT_NE(input.TouchInSlot(0), nullptr);
    ASSERT_NE(input.TouchInSlot(1), nullptr);
    EXPECT_EQ(input.TouchInSlot(0)->id, 9);
    EXPECT_EQ(input.TouchInSlot(1)->id, 8);
}

// What tells a loop that the player acted: anything held, moved or lifted, but not the tilt
// sensor's endless trembling or a finger resting where it was.
TEST(Input, ChangeIsAnythingThePlayerDidButTheTiltSensor) {
    // Cases build on the settled state set up in the loop: letting go of Space counts because it
    // was held, and moving or lifting finger 1 counts because it was resting.
    const struct {
        const char* what;
        std::function<void(Input&)> act;
        bool changed;
    } cases[] = {
        {"nothing", [](Input&) {}, false},
        {"a key went down", [](Input& i) { i.SetKey(Key::Left, true); }, true},
        {"a key was let go", [](Input& i) { i.SetKey(Key::Space, false); }, true},
        {"a button went down", [](Input& i) { i.SetMouseButton(0, true); }, true},
        {"the pointer moved",
         [](Input& i) {
             i.SetMousePosition({12.0f, 30.0f});
         },
         true},
        {"a finger went down",
         [](Input& i) {
             i.TouchDown(3, {5.0f, 5.0f});
         },
         true},
        {"the resting finger moved",
         [](Input& i) {
             i.TouchMove(1, {50.0f, 60.0f});
         },
         true},
        {"the resting finger lifted", [](Input& i) { i.TouchUp(1); }, true},
        {"a stick moved", [](Input& i) { i.SetAxis(GamepadAxis::LeftX, 0.5f); }, true},
        {"the focus went", [](Input& i) { i.SetFocused(false); }, true},
        {"the phone tilted",
         [](Input& i) {
             i.SetAcceleration(Vec3{0.3f, -9.7f, 0.2f});
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Settled: a key held, a finger resting, the tilt read, for a few frames.
        Input input;
        input.SetKey(Key::Space, true);
        input.TouchDown(1, {40.0f, 40.0f});
        input.SetAcceleration(Vec3{0.0f, -9.8f, 0.0f});
        // The first frame sees the key and the finger arrive, which is a change in itself. By the
        // third they are merely held, and changed() has to be false: holding Space does not count
        // as acting.
        for (int frame = 0; frame < 3; ++frame) {
            input.BeginFrame();
        }
        EXPECT_FALSE(input.changed());
        c.act(input);
        input.BeginFrame();
        EXPECT_EQ(input.changed(), c.changed);
    }
}
