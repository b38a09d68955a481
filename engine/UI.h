#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"

namespace engine {

class Input;
class World;

// A rectangle on the screen in pixels, origin at the bottom left.
struct ScreenRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
};

// Widgets are laid out in reference pixels: a portrait phone is this many of them.
inline constexpr Vec2 kReferenceResolution{1080.0f, 1920.0f};

// Screen pixels per reference pixel. It follows the screen's short side, so a phone held
// sideways keeps the sizes it has upright, and the reference screen (turned with the screen)
// always fits. `density` is screen pixels per CSS pixel (or per window unit); at least a third
// of it, so a reference pixel never drops below a third of a CSS pixel and what is laid out
// for a thumb stays big enough at any interface size. `interfaceSize` is the player's choice
// (1 normal), which grows or shrinks everything.
float UiScale(Vec2 screenSize, float density = 1.0f, float interfaceSize = 1.0f);
// The scale the input model's screen, density and interface size give.
float UiScale(const Input& input);

// A user-interface element. It is placed on the screen by an anchor (a fraction of the screen
// size), an offset from that anchor and a size, both in reference pixels; the screen size is the
// input model's. Widgets live in scenes like any other object; the renderer draws the active ones.
class Widget : public Behaviour {
public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 offset{0.0f};
    Vec2 size{100.0f, 100.0f};
    // Covers the whole screen whatever its shape (backdrops), ignoring anchor, offset and size.
    bool stretch = false;
    // On a screen wider than tall, offset and size grow by this much.
    float landscapeScale = 1.0f;
    // On a screen wider than tall the widget may stand elsewhere: where landscapeAnchor is set
    // (not negative) it and landscapeOffset replace anchor and offset, and a landscapeSize that
    // is not negative replaces size, so a screen can put its columns side by side.
    Vec2 landscapeAnchor{-1.0f};
    Vec2 landscapeOffset{0.0f};
    Vec2 landscapeSize{-1.0f};
    // Whether the element catches the pointer (for IsPointerOverWidget and for presses).
    bool raycastTarget = true;
    // Drawing order: higher comes on top and is hit first.
    int order = 0;

    // Where it lies on the screen, in screen pixels: what is drawn and what is hit.
    ScreenRect Rect() const;
    float scale() const;
    bool Contains(Vec2 screenPoint) const { return Rect().Contains(screenPoint); }
};

// A coloured rectangle or picture; `fillAmount` below 1 draws only that share of it, left to right.
// A disc fills its rectangle's short side; a ring is a disc's rim, and below a fill of 1 only
// that share of it is drawn, clockwise from the top.
class Image : public Widget {
public:
    enum class Form { Rectangle, Disc, Ring };
    Color color;
    float fillAmount = 1.0f;
    std::string picture;  // a content path, or empty for a plain rectangle
    Form form = Form::Rectangle;
};

// Text wraps at word breaks to stay inside its rectangle; it shrinks only when its lines would
// overflow the rectangle, and never below what reads on a phone (see TextLayout.h).
class Text : public Widget {
public:
    std::string text;
    Color color;
    float fontSize = 32.0f;  // reference pixels per em
};

// A button clicked by a press and release inside it, with the mouse or a finger, or by Click().
class Button : public Widget {
public:
    bool interactable = true;
    Color color{0.9f, 0.9f, 0.9f, 1.0f};
    std::string label;
    // Calls set up in content; they run before the listeners added by code, and removing those
    // leaves them.
    std::vector<SceneCall> calls;
    Event<> onClick;

    // Raises onClick when the button is interactable and active, as a player's click does.
    void Click();
    // Removes every listener added by code.
    void RemoveAllListeners() { onClick.Clear(); }

    // Held down by a pointer that has not been lifted yet (the pressed look).
    bool pressed() const { return pressed_; }

    void Update() override;
    void OnDisable() override;

private:
    bool pressed_ = false;
    int pointerId_ = -2;
};

// A horizontal slider from minValue to maxValue.
class Slider : public Widget {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool interactable = true;
    Event<float> onValueChanged;
    // The value it starts with (as content writes it), applied in its creation step.
    float initialValue = 0.0f;

    float value() const { return value_; }
    bool dragging() const { return dragging_; }
    // Clamps, and notifies only when the value changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    float value_ = 0.0f;
    bool dragging_ = false;
    int pointerId_ = -2;
};

// A choice among texts; the options open below it when it is clicked.
class Dropdown : public Widget {
public:
    std::vector<std::string> options;
    bool interactable = true;
    Event<int> onValueChanged;

    int value() const { return value_; }
    // Clamps to the options, and notifies only when the index changes.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    bool expanded() const { return expanded_; }
    // Where option `index` lies while expanded: stacked below the dropdown, each as tall as it.
    ScreenRect OptionRect(int index) const;

    void Update() override;
    void OnDisable() override;

private:
    int value_ = 0;
    bool expanded_ = false;
    bool pressed_ = false;
    int pointerId_ = -2;
    int pressedOption_ = -1;  // -1: the dropdown itself
};

// Receives what the on-screen controls report. The game derives its relays from it and
// overrides the handlers it needs.
class OnScreenControlsHandler : public Behaviour {
public:
    virtual void FollowerJoystickMovement(Vec2 /*movement*/) {}
    virtual void SwipeMovement(Vec2 /*delta*/) {}
};

// An on-screen joystick whose base follows the finger: a press inside its area puts the base
// under the finger, and dragging deflects the knob up to `handleRange` reference pixels. While
// shown it reports its deflection, each axis from -1 to 1, to its handler once per frame, and (0,
// 0) while released. On the desktop, without a press, the arrow keys, A and D, or a gamepad's left
// stick deflect it too.
class FollowerJoystick : public Widget {
public:
    float handleRange = 120.0f;
    float deadZone = 0.05f;
    bool keyboardAndGamepad = true;
    Ref<OnScreenControlsHandler> handler;

    Vec2 deflection() const { return deflection_; }
    bool held() const { return pointerId_ != kNone; }
    Vec2 basePosition() const { return base_; }

    void Update() override;
    void OnDisable() override;

private:
    static constexpr int kNone = -2;
    static constexpr int kMouse = -1;
    Vec2 deflection_{0.0f};
    Vec2 base_{0.0f};
    int pointerId_ = kNone;
};

// The order a widget is drawn and hit in: its own, or the higher order of a widget above it in
// the tree, so a panel's children stay with it. Within one order, children come over parents.
int EffectiveOrder(const Widget& widget);

// True when the point lies on an active widget that catches the pointer.
bool IsPointerOverWidget(const World& world, Vec2 screenPoint);

}  // namespace engine
