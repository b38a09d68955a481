/*
 * Checks the order in which a world runs the steps of its behaviours, how its clock scales, and
 * that the game carries on when a step throws or a behaviour comes to life in the middle of a
 * frame. Small behaviours serve as probes: they write to a shared trace, count their calls or
 * throw on demand, while the tests drive the frames by calling Step. A frame runs start steps,
 * per-frame steps, contacts, routines and rendering, and only then removes destroyed objects.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Console.h"
#include "engine/Physics.h"
#include "engine/World.h"

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Outlives the worlds, so recorders can still append while a world is torn down at the end of a
// test. What they leave behind is why a test clears the trace before using it.
std::vector<std::string> gTrace;

class Recorder : public Behaviour {
public:
    bool sawKeyDown = false;

    void Awake() override { gTrace.push_back(label() + ".awake"); }
    void OnEnable() override { gTrace.push_back(label() + ".enable"); }
    void Start() override {
        gTrace.push_back(label() + ".start");
        StartRoutine(Tick());
    }
    void Update() override {
        // Latched, so a press seen in one frame is not lost when a later frame no longer reports
        // it.
        sawKeyDown = sawKeyDown || world().input().GetKeyDown(Key::Space);
        gTrace.push_back(label() + ".update");
    }
    void OnTriggerEnter(BoxCollider&) override { gTrace.push_back(label() + ".contact"); }
    void OnDisable() override { gTrace.push_back(label() + ".disable"); }
    void OnDestroy() override { gTrace.push_back(label() + ".destroy"); }

private:
    const std::string& label() const { return object().name(); }
    // Waits before it writes, so the first entry appears one frame after Start. The loop has no
    // end of its own and is suspended at the co_await between frames.
    Routine Tick() {
        for (;;) {
            co_await nextFrame();
            gTrace.push_back(label() + ".routine");
        }
    }
};

Recorder* AddRecorder(World& world, const std::string& label, Vec3 position) {
    Object* o = world.CreateObject(label);
    o->SetPosition(position);
    // The collider is what lets two recorders touch and so produce contact entries.
    o->Add<BoxCollider>();
    return o->Add<Recorder>();
}

}  // namespace

TEST(FrameLoop, StepsRunInTheDocumentedOrderWithinOneFrame) {
    gTrace.clear();
    World world;
    world.SetRenderer([](World&) { gTrace.push_back("render"); });
    Recorder* a = AddRecorder(world, "a", {0, 0, 0});
    // Far enough from a that the first frame has no contact.
    AddRecorder(world, "b", {10, 0, 0});
    world.input().TapKey(Key::Space);
    // Awake and OnEnable run inside Add, before any Step, and a finishes both before b is made.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable"}));

    gTrace.clear();
    world.Step(kStep);
    // Starts before any per-frame step; the routines started in Start wait for the next frame.
    EXPECT_EQ(gTrace,
              (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update", "render"}));
    EXPECT_TRUE(a->sawKeyDown) << "input of the frame must be current before the per-frame steps";

    // b moves onto a: the contact comes after the per-frame steps and before the routines.
    world.Find("b")->SetPosition({0, 0, 0});
    // Only marks b: it still gets its per-frame step, its contact and its routine, and is disabled
    // and then destroyed after rendering.
    world.Destroy(world.Find("b"));
    gTrace.clear();
    world.Step(kStep);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"a.update", "b.update", "a.contact", "b.contact",
                                                "a.routine", "b.routine", "render", "b.disable",
                                                "b.destroy"}));
}

TEST(FrameLoop, PerFrameStepsRunAtTimeScaleZeroWhileGameTimeStands) {
    gTrace.clear();
    World world;
    AddRecorder(world, "a", {0, 0, 0});
    world.time().timeScale = 0.0f;
    world.Step(kStep);
    world.Step(kStep);
    EXPECT_EQ(std::count(gTrace.begin(), gTrace.end(), "a.update"), 2);
    EXPECT_EQ(world.time().time, 0.0);
    EXPECT_FLOAT_EQ(static_cast<float>(world.time().unscaledTime), 2 * kStep);
    EXPECT_EQ(world.time().deltaTime, 0.0f);
}

TEST(FrameLoop, ClockScalesGameTimeButNotRealTime) {
    World world;
    world.time().timeScale = 0.4f;
    for (int i = 0; i < 60; ++i) {
        world.Step(kStep);
    }
    // 60 steps of 1/60 s are 1 s of real time, and at a scale of 0.4 they are 0.4 s of game time.
    EXPECT_NEAR(world.time().time, 0.4, 1e-5);
    EXPECT_NEAR(world.time().unscaledTime, 1.0, 1e-5);
    EXPECT_FLOAT_EQ(world.time().deltaTime, kStep * 0.4f);
    EXPECT_EQ(world.time().frameCount, 60);
}

namespace {

// Throws from the one step it is told to.
class Faulty : public Behaviour {
public:
    // Must equal the name of a step for anything to be thrown; with no match the behaviour is
    // harmless. It has to be set before the chosen step runs.
    std::string failIn;
    void Awake() override { Fail("Awake"); }
    void OnEnable() override { Fail("OnEnable"); }
    void Start() override { Fail("Start"); }
    void Update() override { Fail("Update"); }
    void OnDisable() override { Fail("OnDisable"); }
    void OnDestroy() override { Fail("OnDestroy"); }

private:
    // The message, such as "broken Start", is what the tests look for in the console after the
    // step and object names.
    void Fail(const char* step) const {
        if (failIn == step) {
            throw std::runtime_error(std::string("broken ") + step);
        }
    }
};

// The healthy neighbour: its count shows that the frames went on for the others.
class Counter : public Behaviour {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

}  // namespace

// A step that throws is reported on the error level, naming the step; the frame and the game
// go on, and so do the other behaviours.
TEST(FrameLoop, ThrowingStepIsReportedAndTheGameGoesOn) {
    for (const char* step : {"Awake", "OnEnable", "Start", "Update", "OnDisable", "OnDestroy"}) {
        SCOPED_TRACE(step);
        ConsoleCapture console;
        {
            World world;
            auto* counter = world.CreateObject("Healthy")->Add<Counter>();
            Object* object = world.CreateObject("Faulty");
            // Adding to an active object would run Awake and OnEnable inside Add, before failIn is
            // set. On an inactive one they wait for SetActive(true), so those two steps can be
            // made to fail as well.
            object->SetActive(false);
            object->Add<Faulty>()->failIn = step;
            object->SetActive(true);
            world.Step(kStep);
            world.Step(kStep);
            // Brings on OnDisable by itself, apart from the destruction further down.
            object->SetActive(false);
            world.Step(kStep);
            world.Destroy(object);
            world.Step(kStep);
            world.Step(kStep);
            // One update for each of the five Step calls, whichever step of the other object
            // threw.
            EXPECT_EQ(counter->updates, 5);
            // This object is active, so Awake and OnEnable are over before failIn is set. No Step
            // follows, which leaves the throwing to the steps run by the world's destructor, where
            // an escaping exception would end the process.
            world.CreateObject("Doomed")->Add<Faulty>()->failIn = step;
        }  // the world's own tear-down runs the last steps too
        int errors = 0;
        for (const ConsoleLine& line : console.Lines()) {
            errors += line.level == LogLevel::Error;
        }
        // Not exactly one, since a faulty Update can throw in both of the first two frames and the
        // Doomed object may add reports of its own.
        EXPECT_GE(errors, 1);
        // The object's name is part of the text, so a report from Doomed cannot satisfy this
        // check.
        EXPECT_TRUE(console.Contains(std::string(step) + " on \"Faulty\" failed: broken " + step));
    }
}

// A throwing destroy step is reported once however the behaviour goes: alone, with its object,
// or with the world.
TEST(FrameLoop, ThrowingOnDestroyIsReportedOnceHoweverTheBehaviourGoes) {
    const struct {
        const char* name;
        // Takes the owning pointer by reference so that a case can reset the world itself. The
        // lambdas capture nothing, which lets them convert to plain function pointers.
        void (*destroy)(std::unique_ptr<World>&, Faulty*);
    } cases[] = {
        {"the behaviour alone",
         [](std::unique_ptr<World>& world, Faulty* faulty) { world->Destroy(faulty); }},
        {"its object",
         [](std::unique_ptr<World>& world, Faulty* faulty) { world->Destroy(&faulty->object()); }},
        {"the world", [](std::unique_ptr<World>& world, Faulty*) { world.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        auto world = std::make_unique<World>();
        auto* counter = world->CreateObject("Healthy")->Add<Counter>();
        auto* faulty = world->CreateObject("Faulty")->Add<Faulty>();
        faulty->failIn = "OnDestroy";
        world->Step(kStep);
        c.destroy(world, faulty);
        // Once the world is reset, counter and faulty dangle, so they may be used only inside this
        // block.
        if (world) {
            // The first step carries out the destruction, the second gives a repeated report the
            // chance to appear. With the step before the destruction that makes 3 updates.
            world->Step(kStep);
            world->Step(kStep);
            EXPECT_EQ(counter->updates, 3);
        }
        EXPECT_EQ(console.Count("OnDestroy on \"Faulty\" failed: broken OnDestroy"), 1);
    }
}

namespace {

// Notes whether its per-frame step ever ran before its start step.
class StartFirst : public Behaviour {
public:
    int starts = 0, updates = 0;
    bool updatedBeforeStart = false;
    void Start() override { ++starts; }
    void Update() override {
        // Once true it stays true, so a start that comes late cannot hide an update that came
        // early.
        updatedBeforeStart = updatedBeforeStart || starts == 0;
        ++updates;
    }
};

// Brings a StartFirst to life from inside a per-frame step.
class Spawner : public Behaviour {
public:
    std::function<void(World&)> spawn;
    void Update() override {
        if (spawn) {
            spawn(world());
            // Cleared after the call, so it acts in the first frame only. A case that passes
            // nullptr leaves the function empty and is skipped by the check above.
            spawn = nullptr;
        }
    }
};

}  // namespace

// However a behaviour comes to life, its start step comes before its first per-frame step.
TEST(FrameLoop, StartRunsBeforeTheFirstUpdateHoweverABehaviourComesToLife) {
    struct Case {
        const char* how;
        std::function<StartFirst*(World&)> make;   // before the first frame
        std::function<void(World&)> duringUpdate;  // in a per-frame step of the first frame
    };
    // The lambdas reach both pointers by reference. In the second case make returns null and the
    // function run during the update fills in made instead.
    StartFirst* made = nullptr;
    Object* sleeping = nullptr;
    const Case cases[] = {
        {"created before the first frame",
         [](World& w) { return w.CreateObject("a")->Add<StartFirst>(); }, nullptr},
        {"created during another's per-frame step", [](World&) { return nullptr; },
         [&](World& w) { made = w.CreateObject("b")->Add<StartFirst>(); }},
        {"on an object switched on during a per-frame step",
         [&](World& w) {
             sleeping = w.CreateObject("c");
             sleeping->SetActive(false);
             // Added while the object sleeps, so the behaviour first comes to life when the
             // spawner switches the object on.
             return sleeping->Add<StartFirst>();
         },
         [&](World&) { sleeping->SetActive(true); }},
        {"enabled during a per-frame step",
         [](World& w) {
             auto* b = w.CreateObject("d")->Add<StartFirst>();
             b->SetEnabled(false);
             return b;
         },
         [&](World&) { made->SetEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        World world;
        // The spawner is created first and so updates first, which leaves the rest of that frame's
        // updates in which a newly woken behaviour could be reached before its start step.
        world.CreateObject("spawner")->Add<Spawner>()->spawn = c.duringUpdate;
        // Also replaces the pointer left over from the previous case, whose world is gone.
        made = c.make(world);
        // Three frames leave room for the start and the first update to come in a frame after the
        // one that woke the behaviour.
        for (int frame = 0; frame < 3; ++frame) {
            world.Step(kStep);
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->starts, 1);
        EXPECT_GE(made->updates, 1);
        EXPECT_FALSE(made->updatedBeforeStart);
    }
}
