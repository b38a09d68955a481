/*
 * Drives the widgets as a player would, through the world's Input, and checks what they report.
 * The fixture owns the world; a test makes widgets in it, sets the mouse, touches, keys or screen
 * size, and steps the world so that the widgets see the change. Input keeps its state from one
 * step to the next, so a press lasts until it is released and table cases must undo or overwrite
 * what they set. Layout, pointer queries and calls from code are checked without a step, as they
 * answer at once.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/EngineTypes.h"
#include "engine/UI.h"
#include "engine/World.h"

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 60.0f;
// On the default 1080 x 1920 screen a centred 200 x 100 widget spans x 440..640, y 910..1010.
constexpr Vec2 kCentre{540.0f, 960.0f};
// Outside a centred widget of the default size, but still inside the panels that fill the screen.
constexpr Vec2 kOutside{100.0f, 100.0f};

class UITest : public testing::Test {
protected:
    // Gives the widget an object of its own, a child of parent if there is one. The anchor is left
    // at its default, which the tests rely on to be the centre of the screen. The pointer is not
    // the caller's to delete.
    template <typename T>
    T* Make(const std::string& name, Vec2 size = {200.0f, 100.0f}, Object* parent = nullptr) {
        auto* widget = world.CreateObject(name, parent)->Add<T>();
        widget->size = size;
        return widget;
    }
    void Step() { world.Step(kStep); }
    // The position is set along with the button, before the step, so the press lands at the new
    // point and not where the mouse was last.
    void MouseDown(Vec2 at) {
        input().SetMousePosition(at);
        input().SetMouseButton(0, true);
        Step();
    }
    // The move and the release fall into the same step: a release elsewhere is a drag off the
    // widget with no frame in between.
    void MouseUp(Vec2 at) {
        input().SetMousePosition(at);
        input().SetMouseButton(0, false);
        Step();
    }
    // Takes two steps, one with the button down and one with it up.
    void MouseClick(Vec2 at) {
        MouseDown(at);
        MouseUp(at);
    }
    Input& input() { return world.input(); }

    World world;
};

// Keeps each reported movement in order, so that a test can count the reports as well as compare
// them.
struct Recorder : OnScreenControlsHandler {
    std::vector<Vec2> moves;
    void FollowerJoystickMovement(Vec2 movement) override { moves.push_back(movement); }
};

}  // namespace

// The expected centre is anchor * screen + offset * scale. At 540 x 960 the scale is 0.5, which
// gives x = 0.25 * 540 + 10 * 0.5 = 140 and y = 960 - 50 * 0.5 = 935. At 1080 x 1440 the height is
// the tighter fit, so the scale is 1440 / 1920 = 0.75.
TEST_F(UITest, WidgetRectIsAnchorTimesScreenPlusReferenceOffsetScaledByTheShortSide) {
    struct Case {
        const char* fault;
        Vec2 screen;
        Vec2 center, size;
        float landscapeScale = 1.0f;
        float density = 1.0f;
        // Multiplies the scale within limits. On a 360 x 640 phone the scale is already 1/3, so
        // 0.85 changes nothing; at density 2 that floor is 2/3 of a screen pixel. Upwards, a
        // setting of 2 gives no more than 1.12 on the reference screen.
        float interfaceSize = 1.0f;
        // A negative anchor means that none is set, and the widget keeps its usual anchor on a
        // wide screen too.
        Vec2 landscapeAnchor{-1.0f};
    };
    // Offset (10, -50) and size (100, 40) in reference pixels, anchored at (0.25, 1).
    const Case cases[] = {
        {"the reference screen itself is not scaled", {1080, 1920}, {280, 1870}, {100, 40}},
        {"half the reference size halves offset and size", {540, 960}, {140, 935}, {50, 20}},
        {"a landscape screen scales by its short side, as the same phone upright does",
         {1920, 1080},
         {480 + 10, 1080 - 50},
         {100, 40}},
        {"a landscape screen grows a widget by its landscape scale",
         {1920, 1080},
         {480 + 20, 1080 - 100},
         {200, 80},
         2.0f},
        {"a portrait screen ignores the landscape scale", {540, 960}, {140, 935}, {50, 20}, 2.0f},
        {"a nearly square screen still fits the reference screen",
         {1080, 1440},
         {270 + 7.5f, 1440 - 37.5f},
         {75, 30}},
        {"a smaller interface shrinks a large screen's widgets",
         {1080, 1920},
         {270 + 8.5f, 1920 - 42.5f},
         {85, 34},
         1.0f,
         1.0f,
         0.85f},
        {"a smaller interface never takes a phone below a third of a CSS pixel per reference pixel",
         {360, 640},
         {90 + 10 / 3.0f, 640 - 50 / 3.0f},
         {100 / 3.0f, 40 / 3.0f},
         1.0f,
         1.0f,
         0.85f},
        {"the density keeps that floor in screen pixels",
         {720, 1280},
         {180 + 20 / 3.0f, 1280 - 100 / 3.0f},
         {200 / 3.0f, 80 / 3.0f},
         1.0f,
         2.0f,
         0.85f},
        {"a larger interface grows at most a little past the reference screen",
         {1080, 1920},
         {270 + 11.2f, 1920 - 56},
         {112, 44.8f},
         1.0f,
         1.0f,
         2.0f},
        {"a landscape anchor moves the widget on a wide screen",
         {1920, 1080},
         {1440 + 10, 540 - 50},
         {100, 40},
         1.0f,
         1.0f,
         1.0f,
         {0.75f, 0.5f}},
        {"a portrait screen ignores the landscape anchor",
         {540, 960},
         {140, 935},
         {50, 20},
         1.0f,
         1.0f,
         1.0f,
         {0.75f, 0.5f}},
    };
    auto* image = Make<Image>("Image", {100.0f, 40.0f});
    image->anchor = {0.25f, 1.0f};
    image->offset = {10.0f, -50.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        input().SetScreenSize(c.screen);
        input().SetPixelDensity(c.density);
        input().SetInterfaceSize(c.interfaceSize);
        image->landscapeScale = c.landscapeScale;
        image->landscapeAnchor = c.landscapeAnchor;
        // Same as the portrait offset, so that the landscape anchor alone accounts for the
        // difference in the cases that set one.
        image->landscapeOffset = image->offset;
        const ScreenRect rect = image->Rect();
        EXPECT_NEAR(rect.center().x, c.center.x, 1e-2f);
        EXPECT_NEAR(rect.center().y, c.center.y, 1e-2f);
        EXPECT_NEAR(rect.size().x, c.size.x, 1e-2f);
        EXPECT_NEAR(rect.size().y, c.size.y, 1e-2f);
        EXPECT_EQ(IsPointerOverWidget(world, rect.center()), true)
            << "the pointer test must use the drawn rectangle";
        // Two pixels past the far corner must already miss, which pins the size of the area the
        // pointer test uses.
        EXPECT_EQ(IsPointerOverWidget(world, rect.max + Vec2(2.0f)), false);
    }
    // Undoes what the last cases set, so that the stretched rectangle is measured with plain
    // settings.
    input().SetPixelDensity(1.0f);
    input().SetInterfaceSize(1.0f);
    image->landscapeAnchor = Vec2(-1.0f);
    // A stretched widget ignores its anchor, offset and size and takes the whole screen.
    image->stretch = true;
    input().SetScreenSize({1920, 1080});
    EXPECT_EQ(image->Rect().min, Vec2(0.0f));
    EXPECT_EQ(image->Rect().max, Vec2(1920, 1080)) << "a backdrop covers any screen";
}

TEST_F(UITest, ButtonClicksOnlyOnPressAndReleaseInsideWhileInteractableAndShown) {
    struct Case {
        const char* fault;
        // Where the button goes down and where it comes up; a click needs both to be inside.
        Vec2 press, release;
        bool interactable, active;
        int clicks;
    };
    const Case cases[] = {
        {"a click inside must click once", kCentre, kCentre, true, true, 1},
        {"a click outside must not click", kOutside, kOutside, true, true, 0},
        {"dragging off before release cancels", kCentre, kOutside, true, true, 0},
        {"a press from outside released inside is no click", kOutside, kCentre, true, true, 0},
        {"a button that is not interactable ignores clicks", kCentre, kCentre, false, true, 0},
        {"a hidden button ignores clicks", kCentre, kCentre, true, false, 0},
    };
    for (const Case& c : cases) {
        auto* button = Make<Button>("Button");
        int clicks = 0;
        button->onClick.Subscribe([&] { ++clicks; });
        button->interactable = c.interactable;
        button->object().SetActive(c.active);
        MouseDown(c.press);
        MouseUp(c.release);
        // One more frame with nothing pressed, so that a click that came late or twice would be
        // counted.
        Step();
        EXPECT_EQ(clicks, c.clicks) << c.fault;
        // The button goes before the next case puts another in the same place, where both would
        // compete for the press. Its handler also refers to this pass's clicks, which ends with
        // the pass.
        world.Destroy(&button->object());
        Step();
    }
}

TEST_F(UITest, TouchClicksAndATouchWithTheMouseAtOnceClicksOnlyOnce) {
    auto* button = Make<Button>("Button");
    int clicks = 0;
    button->onClick.Subscribe([&] { ++clicks; });

    // Touches are told apart by an id, and the release has to name the same id as the press.
    input().TouchDown(3, kCentre);
    Step();
    input().TouchUp(3);
    Step();
    EXPECT_EQ(clicks, 1) << "a finger must click";

    // The desktop shows the mouse as a touch as well.
    input().SetTouchSimulation(true);
    MouseClick(kCentre);
    Step();
    EXPECT_EQ(clicks, 2) << "one click, not one per source";

    // This finger is never lifted, so it is still down during the whole mouse click, and the
    // button under the mouse must stay quiet.
    input().TouchDown(4, kOutside);
    MouseClick(kCentre);
    EXPECT_EQ(clicks, 2) << "while a finger is down the mouse is not a second pointer";
}

// A quick tap can go down and up between two frames; it is still a click, from a finger or from
// the mouse shown as a touch.
TEST_F(UITest, TapOfOneFrameClicks) {
    struct Case {
        const char* source;
        bool simulation;
        // Feeds press and release with no step between them. The lambdas capture nothing, which
        // lets them convert to a plain function pointer.
        void (*tap)(Input&);
    };
    const Case cases[] = {
        {"finger", false,
         [](Input& in) {
             in.TouchDown(0, kCentre);
             in.TouchUp(0);
         }},
        {"mouse", false,
         [](Input& in) {
             in.SetMousePosition(kCentre);
             in.SetMouseButton(0, true);
             in.SetMouseButton(0, false);
         }},
        {"mouse as touch", true,
         [](Input& in) {
             in.SetMousePosition(kCentre);
             in.SetMouseButton(0, true);
             in.SetMouseButton(0, false);
         }},
    };
    auto* button = Make<Button>("Button");
    int clicks = 0;
    button->onClick.Subscribe([&] { ++clicks; });
    for (const Case& c : cases) {
        // The button is shared by the cases, so the count starts again for each.
        clicks = 0;
        input().SetTouchSimulation(c.simulation);
        c.tap(input());
        // Three steps leave room for the press and the release to be handled in separate frames,
        // and would show a tap that is counted twice.
        Step();
        Step();
        Step();
        EXPECT_EQ(clicks, 1) << c.source;
    }
}

TEST_F(UITest, ClickFromCodeIsIgnoredWhileNotInteractableOrHidden) {
    auto* button = Make<Button>("Button");
    int clicks = 0;
    button->onClick.Subscribe([&] { ++clicks; });
    // Click calls the handlers directly, so no step is needed. Of the three calls just this first
    // one may count; each later call has one of the two conditions broken.
    button->Click();
    button->interactable = false;
    button->Click();
    button->interactable = true;
    button->object().SetActive(false);
    button->Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, HigherWidgetTakesThePressButNotTheButtonsOwnLabelOrPanel) {
    auto* screen = Make<Image>("EndScreen", {1080.0f, 1920.0f});
    screen->order = 10;
    // No order is set on the button. As a child of the panel at order 10 it must still win over
    // the Hud at 5, which covers the same point.
    auto* button = Make<Button>("Button", {200.0f, 100.0f}, &screen->object());
    int clicks = 0;
    button->onClick.Subscribe([&] { ++clicks; });
    // The label has the higher order and covers the button exactly, but as the button's child it
    // must leave the press to it.
    Make<Text>("Label", {200.0f, 100.0f}, &button->object())->order = 15;
    Make<Image>("Hud", {1080.0f, 1920.0f})->order = 5;
    MouseClick(kCentre);
    EXPECT_EQ(clicks, 1) << "a button lies on its panel, over what is under the panel, and its "
                            "own label must not swallow the press";

    // Not related to the button and above it in order, so it takes the press even though it has no
    // use for it.
    auto* loading = Make<Image>("LoadingScreen", {1080.0f, 1920.0f});
    loading->order = 20;
    MouseClick(kCentre);
    EXPECT_EQ(clicks, 1) << "a screen drawn over the button catches the press";
    loading->raycastTarget = false;
    MouseClick(kCentre);
    EXPECT_EQ(clicks, 2) << "a screen that lets the pointer through does not";
}

TEST_F(UITest, SliderFollowsTheDragAndNotifiesOnlyOnChange) {
    auto* slider = Make<Slider>("Slider", {200.0f, 40.0f});
    slider->maxValue = 10.0f;
    std::vector<float> notices;
    slider->onValueChanged.Subscribe([&](float v) { notices.push_back(v); });

    // The slider spans x 440..640, so 490 is a quarter of the way: 0.25 * 10 = 2.5.
    MouseDown({490.0f, 960.0f});
    EXPECT_FLOAT_EQ(slider->value(), 2.5f) << "the press sets the value under it";
    // A frame with the press held still must add no notice.
    Step();
    input().SetMousePosition({590.0f, 960.0f});
    Step();
    EXPECT_FLOAT_EQ(slider->value(), 7.5f);
    // Far off the widget in both directions: a drag goes on once it has begun inside, and the
    // value is clamped to the maximum.
    input().SetMousePosition({900.0f, 300.0f});
    Step();
    EXPECT_FLOAT_EQ(slider->value(), 10.0f) << "dragging past the end holds the end";
    MouseUp({900.0f, 300.0f});
    input().SetMousePosition({440.0f, 960.0f});
    Step();
    EXPECT_FLOAT_EQ(slider->value(), 10.0f) << "moving without a press changes nothing";
    EXPECT_EQ(notices, (std::vector<float>{2.5f, 7.5f, 10.0f}));

    // Setting the value it already has sends no notice, and neither does the quiet setter,
    // although that one does change the value.
    slider->SetValue(10.0f);
    slider->SetValueWithoutNotify(1.0f);
    EXPECT_EQ(notices.size(), 3u);
    // Had the slider been grabbed from x = 100, left of its start, the value would have dropped
    // from 1 to its lowest.
    MouseDown(kOutside);
    MouseUp(kOutside);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f) << "a press outside does not grab the slider";
}

TEST_F(UITest, DropdownOpensSelectsAndCollapsesNotifyingOnlyANewIndex) {
    auto* dropdown = Make<Dropdown>("Dropdown", {300.0f, 80.0f});
    dropdown->options = {"Low", "Medium", "High"};
    std::vector<int> notices;
    dropdown->onValueChanged.Subscribe([&](int v) { notices.push_back(v); });

    MouseClick(kCentre);
    // The rest of the test clicks in the open list and would mean nothing if it were closed, so a
    // failure ends the test here.
    ASSERT_TRUE(dropdown->expanded());
    // Options are as tall as the widget and stack towards lower y: option 1 sits two heights of 80
    // away, at y = 800.
    EXPECT_EQ(dropdown->OptionRect(1).center(), kCentre - Vec2(0.0f, 160.0f));
    EXPECT_TRUE(IsPointerOverWidget(world, dropdown->OptionRect(2).center()));
    MouseClick(dropdown->OptionRect(2).center());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_FALSE(dropdown->expanded());

    MouseClick(kCentre);
    // Picking the current option still closes the list, but sends no second notice.
    MouseClick(dropdown->OptionRect(2).center());
    EXPECT_EQ(notices, (std::vector<int>{2})) << "choosing the same option again is no change";

    MouseClick(kCentre);
    MouseClick(kOutside);
    EXPECT_FALSE(dropdown->expanded()) << "a click elsewhere closes the list";
    // OptionRect still gives a place while the list is closed, so this clicks where option 0 would
    // be.
    MouseClick(dropdown->OptionRect(0).center());
    EXPECT_EQ(dropdown->value(), 2) << "closed options take no clicks";
}

TEST_F(UITest, JoystickBaseGoesToThePressPointAndDeflectsFromIt) {
    auto* stick = Make<FollowerJoystick>("Stick", {1080.0f, 960.0f});
    // Puts the centre at y = 480, so the area covers the lower half of the screen, y 0..960.
    stick->anchor = {0.5f, 0.25f};
    EXPECT_FALSE(stick->held());

    input().TouchDown(1, {300.0f, 400.0f});
    Step();
    EXPECT_TRUE(stick->held());
    EXPECT_EQ(stick->basePosition(), Vec2(300.0f, 400.0f));
    // The base jumps to the finger, so a press alone never deflects, wherever in the area it
    // lands.
    EXPECT_EQ(stick->deflection(), Vec2(0.0f));
    // 60 pixels give 0.5, so the default handle range is 120 reference pixels.
    input().TouchMove(1, {360.0f, 400.0f});
    Step();
    EXPECT_EQ(stick->deflection(), Vec2(0.5f, 0.0f));

    input().TouchUp(1);
    Step();
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(stick->deflection(), Vec2(0.0f));

    // y = 1500 lies above the area, which ends at 960.
    input().TouchDown(2, {540.0f, 1500.0f});
    Step();
    EXPECT_FALSE(stick->held()) << "a press outside its area is not its own";
}

TEST_F(UITest, JoystickDeflectionClampsToUnitLengthAndToTheDeadZone) {
    struct Case {
        const char* fault;
        Vec2 drag;  // from the press point, with a handle range of 100
        Vec2 deflection;
    };
    // Drags are divided by the range of 100 first. (-300, 400) is 500 long and so becomes (-0.6,
    // 0.8) at length 1. The dead zone works on each axis alone: in (3, 50) the x part of 0.03 is
    // under 0.05 and reads as 0, while y stays 0.5.
    const Case cases[] = {
        {"a long drag must clamp to full deflection", {300.0f, 0.0f}, {1.0f, 0.0f}},
        {"clamping keeps the direction", {-300.0f, 400.0f}, {-0.6f, 0.8f}},
        {"a tiny sideways drift must read as none", {3.0f, 50.0f}, {0.0f, 0.5f}},
        {"within range it is proportional", {-25.0f, -40.0f}, {-0.25f, -0.4f}},
    };
    auto* stick = Make<FollowerJoystick>("Stick", {1080.0f, 1920.0f});
    stick->handleRange = 100.0f;
    stick->deadZone = 0.05f;
    const Vec2 press{500.0f, 800.0f};
    for (const Case& c : cases) {
        input().TouchDown(7, press);
        Step();
        input().TouchMove(7, press + c.drag);
        Step();
        EXPECT_NEAR(stick->deflection().x, c.deflection.x, 1e-5f) << c.fault;
        EXPECT_NEAR(stick->deflection().y, c.deflection.y, 1e-5f) << c.fault;
        // The finger is lifted and a step run, so that the next case begins with a new press and a
        // new base.
        input().TouchUp(7);
        Step();
    }
    // On a screen half the reference size the knob's reach is half as many pixels.
    input().SetScreenSize({540.0f, 960.0f});
    input().TouchDown(7, press * 0.5f);
    Step();
    // The scale is 0.5 here, so the range is 50 pixels and a move of 25 is half of it.
    input().TouchMove(7, press * 0.5f + Vec2(25.0f, 0.0f));
    Step();
    EXPECT_NEAR(stick->deflection().x, 0.5f, 1e-5f)
        << "the handle range must scale with the screen";
}

TEST_F(UITest, JoystickReportsEveryFrameWhileShownAndStopsWhenHidden) {
    auto* relay = world.CreateObject("Relay")->Add<Recorder>();
    auto* stick = Make<FollowerJoystick>("Stick", {1080.0f, 1920.0f});
    stick->handler = relay;

    // Five steps run up to the check, and each yields one report: before the press, the press
    // itself (still zero, as the base is under the pointer), the full drag of 120 pixels, the
    // release, and one idle frame.
    Step();
    MouseDown({500.0f, 500.0f});
    input().SetMousePosition({620.0f, 500.0f});
    Step();
    MouseUp({620.0f, 500.0f});
    Step();
    EXPECT_EQ(
        relay->moves,
        (std::vector<Vec2>{{0.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}}))
        << "one report per frame, (0, 0) while released";

    MouseDown({500.0f, 500.0f});
    input().SetMousePosition({620.0f, 500.0f});
    Step();
    // Hidden while the mouse is still down and the stick fully deflected. The state must be
    // cleared by the hiding itself, as no step follows before the checks.
    stick->object().SetActive(false);
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(stick->deflection(), Vec2(0.0f)) << "hiding lets go of the finger";
    // Counted after hiding, so that the two steps below must add nothing.
    const size_t reports = relay->moves.size();
    Step();
    Step();
    EXPECT_EQ(relay->moves.size(), reports) << "a hidden joystick reports nothing";
}

TEST_F(UITest, JoystickKeysAndGamepadDeflectWithoutAPress) {
    struct Case {
        const char* fault;
        std::vector<Key> keys;
        // Position of the gamepad's left stick along x. A value beyond the dead zone is passed on
        // unchanged: -0.7 stays -0.7.
        float stick;
        // Turns off both sources at once: the last case has a key down and the stick at 0.7, yet
        // expects 0.
        bool keyboardAndGamepad;
        float x;
    };
    const Case cases[] = {
        {"the left arrow steers left", {Key::Left}, 0.0f, true, -1.0f},
        {"A steers left", {Key::A}, 0.0f, true, -1.0f},
        {"D steers right", {Key::D}, 0.0f, true, 1.0f},
        {"left and right together cancel", {Key::Left, Key::Right}, 0.0f, true, 0.0f},
        {"keys win over the stick", {Key::Right}, -0.7f, true, 1.0f},
        {"the gamepad stick deflects", {}, -0.7f, true, -0.7f},
        {"the dead zone applies to the stick", {}, 0.03f, true, 0.0f},
        {"the keys are ignored when turned off", {Key::Left}, 0.7f, false, 0.0f},
    };
    auto* stick = Make<FollowerJoystick>("Stick");
    for (const Case& c : cases) {
        stick->keyboardAndGamepad = c.keyboardAndGamepad;
        for (Key k : c.keys) {
            input().SetKey(k, true);
        }
        input().SetAxis(GamepadAxis::LeftX, c.stick);
        Step();
        EXPECT_FLOAT_EQ(stick->deflection().x, c.x) << c.fault;
        EXPECT_FLOAT_EQ(stick->deflection().y, 0.0f) << c.fault;
        // Keys stay down in the input until they are released, so a key left over would steer the
        // next case; the axis is simply overwritten.
        for (Key k : c.keys) {
            input().SetKey(k, false);
        }
    }

    // The last case left it off. Without turning it on again, the zero below would not show that
    // the finger wins over the key.
    stick->keyboardAndGamepad = true;
    input().SetKey(Key::Left, true);
    input().TouchDown(1, kCentre);
    Step();
    EXPECT_EQ(stick->deflection(), Vec2(0.0f)) << "a finger on the stick overrides the keys";
}

// The query reads the widget's present state, so no step is needed after a change. Each flag is
// put back before the next is tried, so that a miss has one cause.
TEST_F(UITest, PointerIsOverOnlyShownWidgetsThatCatchIt) {
    auto* image = Make<Image>("Image");
    EXPECT_TRUE(IsPointerOverWidget(world, kCentre));
    EXPECT_FALSE(IsPointerOverWidget(world, kOutside));
    image->raycastTarget = false;
    EXPECT_FALSE(IsPointerOverWidget(world, kCentre)) << "a widget that lets the pointer through";
    image->raycastTarget = true;
    image->SetEnabled(false);
    EXPECT_FALSE(IsPointerOverWidget(world, kCentre)) << "a disabled widget";
    image->SetEnabled(true);
    image->object().SetActive(false);
    EXPECT_FALSE(IsPointerOverWidget(world, kCentre)) << "a hidden widget";
}

TEST_F(UITest, ContentReadsWidgetFieldsIncludingTheSlidersStartingValue) {
    TypeRegistry registry;
    RegisterEngineTypes(registry);
    const TypeInfo* type = registry.Find("Slider");
    // The pointer is used on the next line, so a missing type must end the test here.
    ASSERT_NE(type, nullptr);
    auto behaviour = type->create();
    ReadContext ctx;
    // ASSERT_NE returns from the lambda alone, so a missing field is reported and the test goes on
    // with the next read.
    const auto read = [&](const char* field, const nlohmann::json& value) {
        const FieldInfo* info = type->FindField(field);
        ASSERT_NE(info, nullptr) << field;
        info->read(*behaviour, value, ctx);
    };
    // The braces build a JSON array of two numbers, the form in which a vector is read.
    read("anchor", {0.5, 0.1});
    // Read ahead of the value, so that 1.5 lies within the range when it arrives.
    read("maxValue", 2.0);
    read("value", 1.5);
    Object* object = world.CreateObject("Volume");
    // The fields are filled before the behaviour joins an object. Attach takes over ownership, so
    // from here the slider is reached through the object.
    object->Attach(std::move(behaviour));
    auto* slider = object->Get<Slider>();
    EXPECT_EQ(slider->anchor, Vec2(0.5f, 0.1f));
    // No step has run, so the value read from content must be there from the start.
    EXPECT_FLOAT_EQ(slider->value(), 1.5f);
}
