/*
 * Loads input action sets from a JSON document, feeds them made-up touches, mouse clicks and keys,
 * and checks which phases the actions raise and when. A test writes raw input to the world's
 * Input, and World::Step then carries those writes to the enabled set, so most checks follow a
 * step. Fixture owns the world and the set and keeps references to three of its actions; Recorder
 * subscribes to one action and stores what it raises in order. Time advances only by steps of kDt,
 * which makes start times and hold lengths predictable. The InputTouchSimulation tests need no
 * actions, so they use a bare Input and call BeginFrame themselves.
 */
#include "engine/InputActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/World.h"

using namespace engine;

namespace {

// A touch action set of the shape the game's has (content/Input/PlayerInput.json), kept here so
// that the engine's rules are tested apart from the game's data.
constexpr std::string_view kTouchActions = R"json({
    "name": "TouchActions",
    "maps": [
        {
            "name": "PlayerMovement",
            "id": "b3d5846c-e291-475e-b9ed-d6e384f26421",
            "actions": [
                {
                    "name": "MoveLeft",
                    "type": "Button",
                    "id": "b5a73169-9bfb-4543-b015-15d6f8891238",
                    "expectedControlType": "Button",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "PrimaryFingerPosition",
                    "type": "Value",
                    "id": "711b804b-e57f-40b6-84b7-194fd952e957",
                    "expectedControlType": "Vector2",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": true
                },
                {
                    "name": "PrimaryTouchContact",
                    "type": "Button",
                    "id": "dbb31ae8-7647-4a69-855d-447ba675affb",
                    "expectedControlType": "Button",
                    "processors": "",
                    "interactions": "Hold(duration=1)",
                    "initialStateCheck": false
                }
            ],
            "bindings": [
                {
                    "name": "",
                    "id": "4cd085e8-f504-4c03-a9ad-51d7e126769d",
                    "path": "<Keyboard>/leftArrow",
                    "interactions": "",
                    "processors": "",
                    "groups": "Player",
                    "action": "MoveLeft",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "310c190d-6a5f-4d1f-8b1e-0e262782f4a7",
                    "path": "<Touchscreen>/Press",
                    "interactions": "",
                    "processors": "",
                    "groups": "Player",
                    "action": "MoveLeft",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "a8f46edd-1cc9-4391-bad5-cf55f31782c5",
                    "path": "<Touchscreen>/touch0/position",
                    "interactions": "",
                    "processors": "",
                    "groups": "Player",
                    "action": "PrimaryFingerPosition",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "c2d8f628-8b51-4fd6-bf74-8856e42ac1cd",
                    "path": "<Touchscreen>/touch0/press",
                    "interactions": "",
                    "processors": "",
                    "groups": "Player",
                    "action": "PrimaryTouchContact",
                    "isComposite": false,
                    "isPartOfComposite": false
                }
            ]
        }
    ],
    "controlSchemes": [
        {
            "name": "Player",
            "bindingGroup": "Player",
            "devices": []
        }
    ]
})json";

// Ten steps make up the one second of Hold(duration=1) in kTouchActions, so 5 held frames fall
// short of the hold and 15 pass it. A different step changes what the frame counts in these tests
// mean.
constexpr float kDt = 0.1f;

// Every phase an action raised, in order.
struct Recorder {
    // The callbacks capture this, so a Recorder must stay where it was built: a copy or move would
    // leave them writing to the old object. Declare it after the Fixture, so that it is destroyed
    // before the action it listens to. Phases raised before it was built are not in seen.
    explicit Recorder(InputAction& action) {
        started = ScopedSubscription<const InputActionContext&>(
            action.started, [this](const InputActionContext& c) { seen.push_back(c); });
        performed = ScopedSubscription<const InputActionContext&>(
            action.performed, [this](const InputActionContext& c) { seen.push_back(c); });
        canceled = ScopedSubscription<const InputActionContext&>(
            action.canceled, [this](const InputActionContext& c) { seen.push_back(c); });
    }
    int Count(InputActionPhase phase) const {
        int n = 0;
        for (const auto& c : seen) {
            n += c.phase == phase;
        }
        return n;
    }
    // The pointer leads into seen and may dangle as soon as another event is appended, so read it
    // before running more frames. Null means the phase was not raised; callers assert on Count
    // before they dereference.
    const InputActionContext* First(InputActionPhase phase) const {
        for (const auto& c : seen) {
            if (c.phase == phase) {
                return &c;
            }
        }
        return nullptr;
    }
    std::vector<InputActionContext> seen;
    // Declared after seen, so the subscriptions are destroyed first, while the vector their
    // callbacks append to still exists.
    ScopedSubscription<const InputActionContext&> started, performed, canceled;
};

// Runs n separate steps rather than one long one, so a state that lasts a single frame, such as an
// ended touch, gets a step of its own.
void Frames(World& world, int n) {
    for (int i = 0; i < n; ++i) {
        world.Step(kDt);
    }
}

// Member order matters here. Each initialiser uses members above it, and destruction runs in
// reverse, so the set goes away before the world it was loaded into.
struct Fixture {
    World world;
    std::unique_ptr<InputActionAsset> asset = InputActionAsset::FromJson(kTouchActions, world);
    // Passing true makes a failed lookup throw instead of returning null, so an action renamed in
    // the JSON stops the test here and not at a null dereference. The three references are valid
    // only as long as asset holds the set.
    InputAction& contact = *asset->FindAction("PlayerMovement/PrimaryTouchContact", true);
    InputAction& position = *asset->FindAction("PlayerMovement/PrimaryFingerPosition", true);
    InputAction& moveLeft = *asset->FindAction("PlayerMovement/MoveLeft", true);
    Input& input = world.input();
};

// Changes only the first occurrence, which decides what a broken document is about: "isComposite":
// false appears in all four bindings, but only the leftArrow one is altered. The expectation on
// the position reports text that no longer occurs in the JSON, which would otherwise leave a case
// without its fault.
std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
    std::string s(text);
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
}

}  // namespace

TEST(InputActions, TouchDownStartsTheContactOnceWithItsStartTime) {
    Fixture f;
    f.asset->Enable();
    Recorder contact(f.contact);
    // The idle frames move the clock on before the touch, so a start time of zero could not pass
    // for the right one.
    Frames(f.world, 3);
    f.input.TouchDown(0, {300, 400});
    f.world.Step(kDt);
    // Read after the step, because the touch counts as started at the time of the frame that takes
    // it up, not at the moment TouchDown was called.
    const double downAt = f.world.time().unscaledTime;
    // Four more frames bring the contact to 0.4 s, short of the one second hold, so it stays in
    // Started with neither Performed nor Canceled.
    Frames(f.world, 4);

    ASSERT_EQ(contact.Count(InputActionPhase::Started), 1);
    EXPECT_DOUBLE_EQ(contact.First(InputActionPhase::Started)->startTime, downAt);
    EXPECT_EQ(contact.Count(InputActionPhase::Performed), 0);
    EXPECT_EQ(contact.Count(InputActionPhase::Canceled), 0);
    EXPECT_EQ(f.contact.phase(), InputActionPhase::Started);
}

TEST(InputActions, LiftCancelsTheContactBeforeOrAfterTheHold) {
    struct Case {
        // Frames from the one that sees the press up to the last one before the lift. With 5, the
        // lift is seen 0.5 s after the press and the hold never completes; with 15 it is seen
        // after 1.5 s, and the hold completed at 1.0 s.
        int heldFrames;
        int performed;
    };
    for (const Case c : {Case{5, 0}, Case{15, 1}}) {
        SCOPED_TRACE(c.heldFrames);
        Fixture f;
        f.asset->Enable();
        Recorder contact(f.contact);
        f.input.TouchDown(0, {300, 400});
        f.world.Step(kDt);
        const double downAt = f.world.time().unscaledTime;
        // The step that took up the press was the first held frame, hence one less here.
        Frames(f.world, c.heldFrames - 1);
        f.input.TouchUp(0);
        f.world.Step(kDt);
        const double upAt = f.world.time().unscaledTime;
        Frames(f.world, 3);

        ASSERT_EQ(contact.Count(InputActionPhase::Performed), c.performed);
        if (c.performed) {
            const auto* performed = contact.First(InputActionPhase::Performed);
            // Compared with a tolerance because the clock is a sum of float steps, and 0.1f is not
            // exactly a tenth.
            EXPECT_NEAR(performed->time - downAt, 1.0, 1e-5);
        }
        ASSERT_EQ(contact.Count(InputActionPhase::Canceled), 1);
        // Three frames have run since the lift, so finding Canceled at the back also shows that
        // nothing was raised after it.
        const auto& canceled = contact.seen.back();
        EXPECT_EQ(canceled.phase, InputActionPhase::Canceled);
        EXPECT_DOUBLE_EQ(canceled.startTime, downAt);
        EXPECT_DOUBLE_EQ(canceled.time, upAt);
        // The set is still enabled, so the action goes back to Waiting, ready for the next touch,
        // and not to Disabled.
        EXPECT_EQ(f.contact.phase(), InputActionPhase::Waiting);
    }
}

TEST(InputActions, FingerPositionIsThereWhenTheTouchStartsFollowsItAndOutlivesTheLift) {
    Fixture f;
    f.asset->Enable();
    // Starting at -1, which no touch here uses, shows up a callback that never ran.
    Vec2 atStart{-1.0f}, atEnd{-1.0f};
    // The callback of one action reads another action of the same set during the same step. The
    // position must therefore be up to date before the contact raises started; otherwise a handler
    // would see the value from before the touch.
    f.contact.started.Subscribe([&](const auto&) { atStart = f.position.ReadVector2(); });
    f.contact.canceled.Subscribe([&](const auto&) { atEnd = f.position.ReadVector2(); });

    f.input.TouchDown(0, {300, 400});
    f.world.Step(kDt);
    EXPECT_EQ(atStart, Vec2(300, 400));
    f.input.TouchMove(0, {520, 410});
    f.world.Step(kDt);
    EXPECT_EQ(f.position.ReadVector2(), Vec2(520, 410));
    // The move and the lift fall between the same two frames. The canceled handler must still read
    // the last place of the finger, {600, 90}, and not {520, 410} from the frame before.
    f.input.TouchMove(0, {600, 90});
    f.input.TouchUp(0);
    f.world.Step(kDt);
    EXPECT_EQ(atEnd, Vec2(600, 90));
    // With no finger left, the value action keeps its last reading instead of dropping back to
    // zero.
    Frames(f.world, 3);
    EXPECT_EQ(f.position.ReadVector2(), Vec2(600, 90));
}

TEST(InputActions, FingerAlreadyDownIsReadTheMomentTheSetIsEnabled) {
    Fixture f;
    f.input.TouchDown(0, {250, 700});
    f.world.Step(kDt);
    // No step runs between this call and the read, so Enable itself has to fetch the current
    // value. The touch began a step earlier, and waiting for a new change would miss a finger that
    // is resting. PrimaryFingerPosition is the action with initialStateCheck set to true.
    f.asset->Enable();
    EXPECT_EQ(f.position.ReadVector2(), Vec2(250, 700));
}

TEST(InputActions, MouseDrivesTheTouchActionsOnlyUnderTouchSimulation) {
    for (const bool simulate : {true, false}) {
        SCOPED_TRACE(simulate);
        Fixture f;
        f.asset->Enable();
        f.input.SetTouchSimulation(simulate);
        Recorder contact(f.contact);
        f.input.SetMousePosition({100, 200});
        f.input.SetMouseButton(0, true);
        f.world.Step(kDt);
        // Moves the mouse with the button held, so the final position tells a touch that was
        // followed from one that was read only when it began.
        f.input.SetMousePosition({140, 260});
        f.world.Step(kDt);
        f.input.SetMouseButton(0, false);
        // The first of these frames sees the release. The second shows that the position outlasts
        // the simulated touch, just as it does for a real one.
        Frames(f.world, 2);

        EXPECT_EQ(contact.Count(InputActionPhase::Started), simulate ? 1 : 0);
        EXPECT_EQ(contact.Count(InputActionPhase::Canceled), simulate ? 1 : 0);
        // Without simulation the mouse reaches neither touch action: the contact raises nothing
        // and the position keeps its zero value.
        EXPECT_EQ(f.position.ReadVector2(), simulate ? Vec2(140, 260) : Vec2(0, 0));
    }
}

TEST(InputActions, ButtonWithoutInteractionPerformsOnPressAndCancelsOnRelease) {
    struct Case {
        const char* control;
        void (*press)(Input&, bool);
    };
    const Case cases[] = {
        {"left arrow", [](Input& in, bool down) { in.SetKey(Key::Left, down); }},
        {"second finger",
         [](Input& in, bool down) {
             // This is the only finger down, with the id 3 picked by the writer. MoveLeft is bound
             // to <Touchscreen>/Press, not to a touch0 path, so the case goes through a different
             // control than the contact tests.
             down ? in.TouchDown(3, {10, 10}) : in.TouchUp(3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        Fixture f;
        f.asset->Enable();
        Recorder moveLeft(f.moveLeft);
        c.press(f.input, true);
        f.world.Step(kDt);
        // With no interaction there is nothing to wait for, so Started and Performed both come in
        // the step that sees the press, in that order.
        ASSERT_EQ(moveLeft.seen.size(), 2u);
        EXPECT_EQ(moveLeft.seen[0].phase, InputActionPhase::Started);
        EXPECT_EQ(moveLeft.seen[1].phase, InputActionPhase::Performed);
        EXPECT_TRUE(f.moveLeft.IsPressed());
        Frames(f.world, 3);
        c.press(f.input, false);
        Frames(f.world, 2);
        // The count goes from 2 to 3 across three held frames and the release: holding a button
        // does not repeat Performed, and letting go adds just the one Canceled.
        ASSERT_EQ(moveLeft.seen.size(), 3u);
        EXPECT_EQ(moveLeft.seen[2].phase, InputActionPhase::Canceled);
    }
}

TEST(InputActions, DisabledOrDestroyedSetRaisesNothing) {
    Fixture f;
    {
        f.asset->Enable();
        f.asset->Disable();
        EXPECT_FALSE(f.asset->enabled());
        EXPECT_EQ(f.contact.phase(), InputActionPhase::Disabled);
        // The recorders live in an inner block so that they are gone before asset.reset() destroys
        // the actions they subscribed to.
        Recorder contact(f.contact), moveLeft(f.moveLeft);
        f.input.TouchDown(0, {300, 400});
        // Fifteen frames are longer than the one second hold, so a disabled set that still counted
        // time would show up as Performed.
        Frames(f.world, 15);
        f.input.TouchUp(0);
        Frames(f.world, 2);
        EXPECT_TRUE(contact.seen.empty());
        EXPECT_TRUE(moveLeft.seen.empty());
    }

    // The world must stop updating a set that is gone.
    f.asset->Enable();
    // From here on f.contact, f.position and f.moveLeft refer to destroyed actions and must not be
    // used. Nothing is asserted afterwards; the check is that the world can step through a touch
    // without reaching into the old set.
    f.asset.reset();
    f.input.TouchDown(0, {300, 400});
    Frames(f.world, 2);
}

TEST(InputActions, DisablingMidTouchCancelsSoEveryStartHasAnEnd) {
    Fixture f;
    f.asset->Enable();
    Recorder contact(f.contact);
    f.input.TouchDown(0, {300, 400});
    Frames(f.world, 2);
    // No step follows, so Disable has to raise Canceled before it returns. Code that pairs work on
    // started with work on canceled depends on this to avoid being left half done. The event
    // carries the start time of the touch it ends.
    f.asset->Disable();
    ASSERT_EQ(contact.seen.size(), 2u);
    EXPECT_EQ(contact.seen[1].phase, InputActionPhase::Canceled);
    EXPECT_DOUBLE_EQ(contact.seen[1].startTime, contact.seen[0].startTime);
}

TEST(InputActions, BadDocumentThrowsNamingTheFault) {
    struct Case {
        const char* fault;
        std::string document;
        // Pieces of text that must all occur in the error message. They tie it to a place in the
        // document: an action by its name, a binding by its id, and a map that lacks a name by its
        // index, as in "map #0".
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {"not JSON", std::string(kTouchActions.substr(0, 200)), {"not JSON"}},
        {"no maps", R"({"name": "PlayerInput"})", {"\"maps\""}},
        {"map without a name",
         Replace(kTouchActions, R"("name": "PlayerMovement")", R"("title": "PlayerMovement")"),
         {"map #0", "\"name\""}},
        {"unknown action type",
         Replace(kTouchActions, R"("type": "Value")", R"("type": "Analog")"),
         {"PrimaryFingerPosition", "Analog"}},
        {"binding to an unknown action",
         Replace(kTouchActions, R"("action": "PrimaryTouchContact")", R"("action": "Contact")"),
         {"PlayerMovement", "c2d8f628-8b51-4fd6-bf74-8856e42ac1cd", "unknown action \"Contact\""}},
        {"unknown control",
         Replace(kTouchActions, "<Touchscreen>/touch0/press", "<Touchscreen>/touch0/pressure"),
         {"c2d8f628-8b51-4fd6-bf74-8856e42ac1cd", "unknown path", "pressure"}},
        {"unknown key",
         Replace(kTouchActions, "<Keyboard>/leftArrow", "<Keyboard>/leftFoot"),
         {"4cd085e8-f504-4c03-a9ad-51d7e126769d", "leftFoot"}},
        {"bad hold text",
         Replace(kTouchActions, "Hold(duration=1)", "Hold(duration=soon)"),
         {"PrimaryTouchContact", "interaction", "Hold(duration=soon)"}},
        {"composite binding",
         Replace(kTouchActions, R"("isComposite": false)", R"("isComposite": true)"),
         {"4cd085e8-f504-4c03-a9ad-51d7e126769d", "composite"}},
        {"flag of the wrong type",
         Replace(kTouchActions, R"("initialStateCheck": true)", R"("initialStateCheck": "yes")"),
         {"PrimaryFingerPosition", "initialStateCheck"}},
    };
    // Each case gets a world of its own, so a load that failed halfway cannot affect the next one.
    // Only InputActionsError is caught; an exception of another type fails the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        World world;
        try {
            InputActionAsset::FromJson(c.document, world);
            ADD_FAILURE() << "no error";
        } catch (const InputActionsError& e) {
            for (const std::string& mention : c.mentions) {
                EXPECT_NE(std::string(e.what()).find(mention), std::string::npos)
                    << e.what() << " lacks " << mention;
            }
        }
    }
}

TEST(InputActions, FindsMapsActionsAndSchemesByNameIdAndPath) {
    Fixture f;
    const InputActionMap* map = f.asset->FindActionMap("PlayerMovement");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(f.asset->FindActionMap("b3d5846c-e291-475e-b9ed-d6e384f26421"), map);
    // Lookups compare addresses, so a name and an id must lead to the very same object and not to
    // an equal copy.
    EXPECT_EQ(map->FindAction("PrimaryTouchContact"), &f.contact);
    EXPECT_EQ(map->FindAction("dbb31ae8-7647-4a69-855d-447ba675affb"), &f.contact);
    // At the set level an action is found by its bare name, by its id, or by "map/action". The
    // map's own lookup is given the action alone.
    EXPECT_EQ(f.asset->FindAction("PrimaryFingerPosition"), &f.position);
    EXPECT_EQ(f.asset->FindAction("711b804b-e57f-40b6-84b7-194fd952e957"), &f.position);
    EXPECT_EQ(f.asset->FindAction("PlayerMovement/MoveLeft"), &f.moveLeft);
    EXPECT_EQ(f.asset->FindControlSchemeIndex("Player"), 0);
    EXPECT_EQ(f.asset->FindControlSchemeIndex("Gamepad"), -1);

    // By default a miss returns null, and an unknown scheme gives -1. With true as the second
    // argument the same miss throws, which suits callers that dereference straight away.
    EXPECT_EQ(f.asset->FindActionMap("Driving"), nullptr);
    EXPECT_EQ(f.asset->FindAction("PlayerMovement/Jump"), nullptr);
    EXPECT_EQ(f.asset->FindAction(""), nullptr);
    EXPECT_THROW(f.asset->FindActionMap("Driving", true), InputActionsError);
    EXPECT_THROW(f.asset->FindAction("Driving/MoveLeft", true), InputActionsError);
    EXPECT_THROW(map->FindAction("Jump", true), InputActionsError);
}

TEST(InputTouchSimulation, LeftButtonIsTouchZeroThroughItsPhases) {
    Input input;
    input.SetTouchSimulation(true);
    input.SetMousePosition({10, 20});
    input.BeginFrame();
    EXPECT_EQ(input.touchCount(), 0);

    struct Frame {
        bool held;
        Vec2 at;
        TouchPhase phase;
    };
    // One entry per BeginFrame. The mouse also moves to {35, 25} in the frame of the release, and
    // the phase is Ended at the new place, not Moved. The press right after it begins a new touch,
    // again with id 0.
    const Frame frames[] = {
        {true, {10, 20}, TouchPhase::Began}, {true, {10, 20}, TouchPhase::Stationary},
        {true, {30, 20}, TouchPhase::Moved}, {false, {35, 25}, TouchPhase::Ended},
        {true, {40, 40}, TouchPhase::Began},
    };
    for (const Frame& fr : frames) {
        input.SetMouseButton(0, fr.held);
        input.SetMousePosition(fr.at);
        input.BeginFrame();
        ASSERT_EQ(input.touchCount(), 1);
        EXPECT_EQ(input.touches()[0].id, 0);
        EXPECT_EQ(input.touches()[0].phase, fr.phase);
        EXPECT_EQ(input.touches()[0].position, fr.at);
    }
    input.SetMouseButton(0, false);
    // The first call turns the touch still held from the last entry into Ended, and the second
    // removes it.
    input.BeginFrame();
    input.BeginFrame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(input.touchSimulation());
}

TEST(InputTouchSimulation, RealTouchWinsAndSimulationIsOffByDefault) {
    Input input;
    input.SetMouseButton(0, true);
    input.BeginFrame();
    EXPECT_FALSE(input.touchSimulation());
    EXPECT_EQ(input.touchCount(), 0);

    // The mouse button is still down from above, so both a simulated and a real touch could be
    // reported. Only the real one, id 5, may appear, while the button itself still reads as held.
    input.SetTouchSimulation(true);
    input.TouchDown(5, {500, 600});
    input.BeginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].id, 5);
    EXPECT_TRUE(input.GetMouseButton(0));
}

// In swipe mode a thumb resting on the fire button is the second finger: when the steering
// finger lifts, the thumb must not take over the touch0 controls.
TEST(InputActions, TouchZeroControlsStayWithTheirSlotWhenTheFirstFingerLifts) {
    Fixture f;
    f.asset->Enable();
    Recorder contact(f.contact);
    f.input.TouchDown(0, {300, 400});
    f.input.TouchDown(1, {900, 200});
    f.world.Step(kDt);
    f.input.TouchUp(0);
    // The first step sees finger 0 as ended and cancels the contact; the second runs with the slot
    // empty. Finger 1 stays in the second slot, so its later move to {950, 260} must leave the
    // position at {300, 400}.
    Frames(f.world, 2);
    f.input.TouchMove(1, {950, 260});
    Frames(f.world, 2);
    EXPECT_EQ(contact.Count(InputActionPhase::Started), 1);
    EXPECT_EQ(contact.Count(InputActionPhase::Canceled), 1);
    EXPECT_EQ(f.position.ReadVector2(), Vec2(300, 400)) << "touch0 followed the other finger";

    f.input.TouchDown(2, {500, 700});
    f.world.Step(kDt);
    EXPECT_EQ(contact.Count(InputActionPhase::Started), 2) << "a new finger takes touch0";
    EXPECT_EQ(f.position.ReadVector2(), Vec2(500, 700));
}

TEST(InputActions, TouchLiftedBeforeTheFrameStillStartsAndCancels) {
    Fixture f;
    f.asset->Enable();
    Recorder contact(f.contact);
    f.input.TouchDown(0, {300, 400});
    f.input.TouchUp(0);
    // The tap is spread over frames: the first sees it begin and the second sees it end. That
    // gives one Started and one Canceled although no finger was down when either frame ran.
    Frames(f.world, 3);
    EXPECT_EQ(contact.Count(InputActionPhase::Started), 1);
    EXPECT_EQ(contact.Count(InputActionPhase::Canceled), 1);
    EXPECT_EQ(f.position.ReadVector2(), Vec2(300, 400));
}
