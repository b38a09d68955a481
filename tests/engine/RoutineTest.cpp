/*
 * Drives coroutine routines through a world stepped by hand and checks when they start, wait,
 * resume, end and are freed. A small behaviour notes its progress as strings; tests start its
 * coroutines through StartRoutine and advance the world in steps of a sixtieth of a second, so
 * that waits become exact frame counts. The tests that end a routine inside a sub-routine keep
 * their records in local variables, which the behaviour reaches through pointers set before the
 * start.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Console.h"
#include "engine/World.h"

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 60.0f;

class Waiter : public Behaviour {
public:
    std::vector<std::string> steps;
    std::vector<double> times;
    float wait = 1.0f;
    bool destroyed = false;

    Routine WaitOnce() {
        steps.push_back("begin");
        co_await seconds(wait);
        steps.push_back("end");
        times.push_back(world().time().unscaledTime);
    }
    // Has no end of its own. The first entry is written during the start, so it carries the frame
    // count of that moment.
    Routine FrameByFrame() {
        for (int i = 0;; ++i) {
            steps.push_back("frame " + std::to_string(world().time().frameCount));
            co_await nextFrame();
        }
    }
    Routine RealTimeWait() {
        co_await realSeconds(1.0f);
        steps.push_back("real");
    }
    // Takes a pointer because the handle exists only once StartRoutine has returned, while the
    // body already runs inside that call. It is read after the first wait, when the caller has
    // stored it. Stopping does not cut the current step short: the code runs on to its next
    // co_await and is not resumed from there.
    Routine StopsItself(RoutineHandle* self) {
        steps.push_back("before");
        co_await nextFrame();
        StopRoutine(*self);
        steps.push_back("after stop, same step");
        co_await nextFrame();
        steps.push_back("never");
    }
    Routine Inner() {
        steps.push_back("inner begins");
        co_await seconds(0.5f);
        steps.push_back("inner ends");
    }
    Routine Outer() {
        steps.push_back("outer begins");
        co_await Inner();
        steps.push_back("outer resumes");
        co_await nextFrame();
        steps.push_back("outer ends");
    }
    Routine Thrower() {
        co_await nextFrame();
        throw std::runtime_error("broken routine");
    }
    Routine NoWait() {
        steps.push_back("all at once");
        // With no co_await in the body, this is what makes the function a coroutine.
        co_return;
    }

    // The steps and the routine frames freed, kept outside so that they outlive the waiter and
    // its world.
    std::vector<std::string>* trace = nullptr;
    int* freed = nullptr;
    // Lives in the coroutine frame, so it counts both a body that runs to its end and a suspended
    // frame that is destroyed. An outer and an inner routine together give 2.
    struct Freed {
        int* count;
        ~Freed() { ++*count; }
    };
    Routine WaitingInner(bool fail) {
        // trace and freed are used without a null check, so both must be set before this routine
        // starts.
        Freed probe{freed};
        trace->push_back("inner waits");
        co_await seconds(0.5f);
        if (fail) {
            throw std::runtime_error("broken sub-routine");
        }
        trace->push_back("inner ends");
    }
    Routine WaitingOuter(bool fail) {
        Freed probe{freed};
        co_await WaitingInner(fail);
        trace->push_back("outer resumes");
    }
};

Waiter* MakeWaiter(World& world) {
    return world.CreateObject("waiter")->Add<Waiter>();
}

// Gives the number of the step, counted from 1, after which the text is present, or -1 when the
// limit passes without it. A text already there beforehand would count as frame 1.
int FramesUntil(World& world, const std::vector<std::string>& steps, const std::string& what,
                int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
        world.Step(kStep);
        if (std::find(steps.begin(), steps.end(), what) != steps.end()) {
            return frame;
        }
    }
    return -1;
}

}  // namespace

TEST(Routine, FirstStepRunsAtOnceUpToTheFirstWait) {
    World world;
    Waiter* w = MakeWaiter(world);
    RoutineHandle h = w->StartRoutine(w->WaitOnce());
    EXPECT_EQ(w->steps, std::vector<std::string>{"begin"});
    EXPECT_TRUE(w->IsRunning(h));

    RoutineHandle done = w->StartRoutine(w->NoWait());
    EXPECT_EQ(w->steps.back(), "all at once");
    EXPECT_FALSE(w->IsRunning(done)) << "a routine without a wait leaves nothing behind";
}

// A wait of game seconds stretches with the time scale and never ends at time scale 0.
TEST(Routine, GameSecondsWaitFollowsTimeScale) {
    struct Case {
        float timeScale;
        int expectedFrames;  // -1: never within the limit
    };
    // The wait is one game second. At scale 1 a frame adds 1/60 s, which takes 60 frames; at 0.4
    // it adds 1/150 s, which takes 150; at 0 it adds nothing.
    for (const Case c : {Case{1.0f, 60}, Case{0.4f, 150}, Case{0.0f, -1}}) {
        World world;
        world.time().timeScale = c.timeScale;
        Waiter* w = MakeWaiter(world);
        w->StartRoutine(w->WaitOnce());
        EXPECT_EQ(FramesUntil(world, w->steps, "end", 600), c.expectedFrames)
            << "time scale " << c.timeScale;
    }
}

TEST(Routine, RealSecondsWaitIgnoresTimeScale) {
    World world;
    world.time().timeScale = 0.0f;
    Waiter* w = MakeWaiter(world);
    w->StartRoutine(w->RealTimeWait());
    // Real seconds are counted from the unscaled step, not from a wall clock: 60 steps make one
    // second however fast the loop runs.
    EXPECT_EQ(FramesUntil(world, w->steps, "real", 600), 60);
}

TEST(Routine, NextFrameResumesOncePerFrame) {
    World world;
    Waiter* w = MakeWaiter(world);
    w->StartRoutine(w->FrameByFrame());
    world.Step(kStep);
    world.Step(kStep);
    // Frame 0 comes from the start itself, the other two from one step each.
    EXPECT_EQ(w->steps, (std::vector<std::string>{"frame 0", "frame 1", "frame 2"}));
}

TEST(Routine, StoppedByHandleOrByItselfNeverResumes) {
    World world;
    Waiter* w = MakeWaiter(world);
    RoutineHandle h = w->StartRoutine(w->WaitOnce());
    w->StopRoutine(h);
    EXPECT_FALSE(w->IsRunning(h));

    RoutineHandle self;
    self = w->StartRoutine(w->StopsItself(&self));
    // 120 steps are two seconds, well past the one-second wait that was stopped, so a wrong resume
    // would have added "end".
    for (int i = 0; i < 120; ++i) {
        world.Step(kStep);
    }
    EXPECT_EQ(w->steps, (std::vector<std::string>{"begin", "before", "after stop, same step"}));
    EXPECT_EQ(world.scheduler().size(), 0u);
}

TEST(Routine, EndsWithItsObjectOrWhenTheObjectIsDeactivated) {
    World world;
    Waiter* a = MakeWaiter(world);
    a->StartRoutine(a->FrameByFrame());
    world.Destroy(&a->object());
    world.Step(kStep);
    EXPECT_EQ(world.scheduler().size(), 0u) << "a routine must not outlive its object";

    Waiter* b = MakeWaiter(world);
    b->StartRoutine(b->FrameByFrame());
    b->object().SetActive(false);
    // Counted after the deactivation, so one step while inactive and one after reactivation must
    // both add nothing.
    const size_t before = b->steps.size();
    world.Step(kStep);
    b->object().SetActive(true);
    world.Step(kStep);
    EXPECT_EQ(b->steps.size(), before) << "deactivation stops the routine for good";
}

TEST(Routine, DelayedCallByNameRunsOnceAndCanBeCancelled) {
    World world;
    Waiter* w = MakeWaiter(world);
    int calls = 0;
    w->Invoke("DestroySelf", 0.5f, [&] { ++calls; });
    // Adds 100 rather than 1, so a cancelled call that still ran could not pass for a repeat of
    // the first.
    w->Invoke("Other", 0.5f, [&] { calls += 100; });
    EXPECT_TRUE(w->IsInvoking("DestroySelf"));
    w->CancelInvoke("Other");
    // Half a second is 30 steps: after 29 the call must still be pending, and the next one runs
    // it.
    for (int i = 0; i < 29; ++i) {
        world.Step(kStep);
    }
    EXPECT_EQ(calls, 0);
    world.Step(kStep);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(w->IsInvoking("DestroySelf"));
}

TEST(Routine, InactiveObjectStartsNoRoutine) {
    World world;
    Waiter* w = MakeWaiter(world);
    w->object().SetActive(false);
    RoutineHandle h = w->StartRoutine(w->WaitOnce());
    // The handle is empty and the body has not run even as far as its first wait.
    EXPECT_FALSE(h);
    EXPECT_TRUE(w->steps.empty());
}

TEST(Routine, AwaitedSubRoutineRunsToItsEndWaitsIncludedBeforeTheCallerGoesOn) {
    World world;
    Waiter* w = MakeWaiter(world);
    w->StartRoutine(w->Outer());
    EXPECT_EQ(w->steps, (std::vector<std::string>{"outer begins", "inner begins"}));
    // The inner wait of half a second takes 30 steps. The search stops right after that step, so
    // the last entry shows what else ran in it.
    EXPECT_EQ(FramesUntil(world, w->steps, "inner ends", 120), 30);
    EXPECT_EQ(w->steps.back(), "outer resumes") << "the caller goes on in the same frame";
    world.Step(kStep);
    EXPECT_EQ(w->steps.back(), "outer ends");
    EXPECT_EQ(world.scheduler().size(), 0u);
}

// However a routine ends while it waits on a sub-routine, neither resumes again and both are
// freed.
TEST(Routine, RoutineEndedWhileItsSubRoutineWaitsNeverResumesAndFreesBoth) {
    // end takes the owning pointer by reference so that the last case can destroy the whole world
    // while a routine waits.
    const struct {
        const char* name;
        void (*end)(std::unique_ptr<World>&, Waiter*, RoutineHandle);
    } cases[] = {
        {"stopped", [](std::unique_ptr<World>&, Waiter* w, RoutineHandle h) { w->StopRoutine(h); }},
        {"object destroyed", [](std::unique_ptr<World>& world, Waiter* w,
                                RoutineHandle) { world->Destroy(&w->object()); }},
        {"object deactivated",
         [](std::unique_ptr<World>&, Waiter* w, RoutineHandle) { w->object().SetActive(false); }},
        {"world torn down",
         [](std::unique_ptr<World>& world, Waiter*, RoutineHandle) { world.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int freed = 0;
        std::vector<std::string> steps;
        auto world = std::make_unique<World>();
        Waiter* w = MakeWaiter(*world);
        w->trace = &steps;
        w->freed = &freed;
        const RoutineHandle h = w->StartRoutine(w->WaitingOuter(false));
        // One step into the half-second wait, so both routines are suspended when the end comes.
        world->Step(kStep);
        c.end(world, w, h);
        // After the teardown there is no world left to step. Otherwise 60 steps go past the half
        // second, so a surviving routine would have resumed.
        if (world) {
            for (int i = 0; i < 60; ++i) {
                world->Step(kStep);
            }
            EXPECT_EQ(world->scheduler().size(), 0u);
        }
        EXPECT_EQ(steps, std::vector<std::string>{"inner waits"});
        EXPECT_EQ(freed, 2) << "a routine frame outlived its end";
    }
}

// A sub-routine's throw ends its caller too and is reported once, not once per routine.
TEST(Routine, ThrowInsideASubRoutineIsReportedOnceAndEndsTheCaller) {
    World world;
    engine::ConsoleCapture console;
    int freed = 0;
    std::vector<std::string> steps;
    Waiter* w = MakeWaiter(world);
    w->trace = &steps;
    w->freed = &freed;
    w->StartRoutine(w->WaitingOuter(true));
    // The throw comes at step 30; the remaining steps would bring out a second report or a caller
    // that went on.
    for (int i = 0; i < 60; ++i) {
        world.Step(kStep);
    }
    EXPECT_EQ(console.Count("broken sub-routine"), 1);
    EXPECT_EQ(steps, std::vector<std::string>{"inner waits"});
    EXPECT_EQ(world.scheduler().size(), 0u);
    EXPECT_EQ(freed, 2);
}

TEST(Routine, FailingRoutineIsReportedAndTheGameGoesOn) {
    World world;
    engine::ConsoleCapture console;
    Waiter* w = MakeWaiter(world);
    w->StartRoutine(w->Thrower());
    // The first step resumes the routine into its throw, and the second shows that the world can
    // still be stepped.
    world.Step(kStep);
    world.Step(kStep);
    EXPECT_TRUE(console.Contains("broken routine"));
    EXPECT_EQ(console.Lines().back().level, engine::LogLevel::Error);
    EXPECT_EQ(world.scheduler().size(), 0u);
}
