/*
 * Places widgets on the screen and drives buttons, sliders, dropdowns and the joystick from
 * touches, mouse, keys and gamepad. In its Update a widget looks for a pointer that went down this
 * frame, claims it if TakesPress agrees, and remembers its id. It then follows that id until the
 * pointer lifts or disappears. Hit tests rest on Rect, which scales reference sizes through
 * UiScale, while EffectiveOrder settles which of two overlapping widgets gets the press. The
 * pointer list is shared by all widgets and refilled on each request.
 */
#include "engine/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {
namespace {

// Differs from the mouse's id, so an idle widget cannot match the mouse entry.
constexpr int kNoPointer = -2;
constexpr int kMousePointer = -1;

// A finger or the left mouse button, as one kind of thing.
struct Pointer {
    int id;
    Vec2 position;
    bool down;  // went down this frame
    bool held;
    bool up;  // lifted this frame
};

// The desktop backend also reports the mouse as a touch: reading both would count a click twice.
// The list is rebuilt in place for each widget that asks, so the frame allocates nothing.
const std::vector<Pointer>& Pointers(const Input& input) {
    // A Pointer taken from this list is good only until the next call, which overwrites it.
    static std::vector<Pointer> pointers;
    pointers.clear();
    if (input.touchCount() > 0) {
        for (const Touch& t : input.touches()) {
            const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            pointers.push_back({t.id, t.position, t.phase == TouchPhase::Began, !ended, ended});
        }
    } else {
        pointers.push_back({kMousePointer, input.mousePosition(), input.GetMouseButtonDown(0),
                            input.GetMouseButton(0), input.GetMouseButtonUp(0)});
    }
    return pointers;
}

// Null once the pointer is gone without a proper release: the press is then abandoned.
const Pointer* Find(const std::vector<Pointer>& pointers, int id) {
    for (const Pointer& p : pointers) {
        // The mouse entry is listed even with no button pressed, so a matching id alone does not
        // mean the press goes on.
        if (p.id == id && (p.held || p.up)) {
            return &p;
        }
    }
    return nullptr;
}

// An object counts as within itself, so two widgets on one object are of the same branch.
bool IsWithin(const Object* inner, const Object& outer) {
    for (; inner; inner = inner->parent()) {
        if (inner == &outer) {
            return true;
        }
    }
    return false;
}

int OptionAt(const Dropdown& dropdown, Vec2 point) {
    if (!dropdown.expanded()) {
        return -1;
    }
    for (int i = 0; i < static_cast<int>(dropdown.options.size()); ++i) {
        if (dropdown.OptionRect(i).Contains(point)) {
            return i;
        }
    }
    return -1;
}

// A press reaches a widget unless something drawn above it catches the point first. Widgets
// of one branch of the tree never hide one another: a label passes presses on to its button,
// and a panel's buttons lie on top of the panel. An open option list lies above everything.
bool TakesPress(const Widget& self, Vec2 point) {
    if (!self.raycastTarget || !self.Contains(point)) {
        return false;
    }
    // This collects every widget in the world, so callers test for a pointer that went down before
    // they ask.
    std::vector<Widget*> widgets;
    self.world().FindObjectsOfType(widgets);
    const int own = EffectiveOrder(self);
    for (const Widget* other : widgets) {
        if (other == &self || !other->raycastTarget) {
            continue;
        }
        const auto* dropdown = dynamic_cast<const Dropdown*>(other);
        // Tested before branch and order, so an open list wins even over its own relatives and
        // over higher orders. The asking dropdown skips itself above and checks its own options in
        // Update.
        if (dropdown && OptionAt(*dropdown, point) >= 0) {
            return false;
        }
        if (IsWithin(&other->object(), self.object()) ||
            IsWithin(&self.object(), other->object())) {
            continue;
        }
        // Only a strictly higher order blocks; a widget of equal order does not.
        if (other->Contains(point) && EffectiveOrder(*other) > own) {
            return false;
        }
    }
    return true;
}

// Each axis is cut on its own and the rest is not rescaled: with a dead zone of 0.2, (0.1, 0.9)
// becomes (0, 0.9).
Vec2 Deadened(Vec2 d, float deadZone) {
    if (std::abs(d.x) < deadZone) {
        d.x = 0.0f;
    }
    if (std::abs(d.y) < deadZone) {
        d.y = 0.0f;
    }
    return d;
}

// The arrows or A and D steer fully; without them the pad's stick does.
Vec2 KeysDeflection(const Input& input, float deadZone) {
    const bool left = input.GetKey(Key::Left) || input.GetKey(Key::A);
    const bool right = input.GetKey(Key::Right) || input.GetKey(Key::D);
    if (left || right) {
        // Opposite keys cancel to zero, and the stick is still ignored while either is held.
        return {(right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f), 0.0f};
    }
    const float stick = std::clamp(input.GetAxis(GamepadAxis::LeftX), -1.0f, 1.0f);
    return Deadened(Vec2(stick, 0.0f), deadZone);
}

}  // namespace

// The highest order among the widget and its ancestors, so a child cannot sink below its panel: a
// button of order 0 in a panel of order 5 counts as 5.
int EffectiveOrder(const Widget& widget) {
    int order = widget.order;
    for (const Object* o = widget.object().parent(); o; o = o->parent()) {
        if (const Widget* above = o->Get<Widget>()) {
            order = std::max(order, above->order);
        }
    }
    return order;
}

float UiScale(Vec2 screenSize, float density, float interfaceSize) {
    // Short side is matched with short side and long with long, so turning the device leaves the
    // scale unchanged.
    const float shortSide = std::min(screenSize.x, screenSize.y);
    const float longSide = std::max(screenSize.x, screenSize.y);
    const float fits =
        std::min(shortSide / kReferenceResolution.x, longSide / kReferenceResolution.y);
    // A screen without area, or a NaN, gets a usable scale instead of zero.
    if (!(fits > 0.0f)) {
        return 1.0f;
    }
    // Larger may leave a little of the reference screen's margin off, never more.
    constexpr float kLargestOverflow = 1.12f;
    // With fits 2 and interfaceSize 1.5 the wish is 3, capped at 2.24. With interfaceSize 0.4 it
    // is 0.8, and at density 3 the floor of min(2, 1) raises it to 1.
    const float chosen = std::min(fits * interfaceSize, fits * kLargestOverflow);
    // Capped at fits, so a high density cannot push the interface past the screen.
    const float floor = std::min(fits, density / 3.0f);
    return std::max({chosen, floor, fits * 0.5f});
}

float UiScale(const Input& input) {
    return UiScale(input.screenSize(), input.pixelDensity(), input.interfaceSize());
}

float Widget::scale() const {
    const Vec2 screen = world().input().screenSize();
    return UiScale(world().input()) * (screen.x > screen.y ? landscapeScale : 1.0f);
}

ScreenRect Widget::Rect() const {
    const Vec2 screen = world().input().screenSize();
    if (stretch) {
        return {Vec2(0.0f), screen};
    }
    const float s = scale();
    const bool wide = screen.x > screen.y;
    // A negative x means no landscape anchor is set. Anchor and offset switch together, while the
    // size switches by its own test.
    const bool moved = wide && landscapeAnchor.x >= 0.0f;
    const Vec2 at = moved ? landscapeAnchor : anchor;
    const Vec2 by = moved ? landscapeOffset : offset;
    const Vec2 extent = wide && landscapeSize.x >= 0.0f ? landscapeSize : size;
    // The anchor is a fraction of the screen and the offset is in reference units. On a 1000 by
    // 2000 screen with scale 2, anchor (0.5, 0.5) and offset (0, 100) give the centre (500, 1200).
    const Vec2 centre = at * screen + by * s;
    // The absolute value keeps min below max when a size is negative.
    const Vec2 half = glm::abs(extent) * (0.5f * s);
    return {centre - half, centre + half};
}

// ---- Button ----

void Button::Click() {
    if (interactable && isActiveAndEnabled()) {
        // Calls set up in content run in their listed order, before the listeners in code.
        for (const SceneCall& call : calls) {
            call.Invoke();
        }
        onClick.Raise();
    }
}

void Button::Update() {
    const auto release = [this] {
        pressed_ = false;
        pointerId_ = kNoPointer;
    };
    // Losing interactable in the middle of a press abandons it, so a later release does not click.
    if (!interactable) {
        release();
        return;
    }
    const auto& pointers = Pointers(world().input());
    if (!pressed_) {
        for (const Pointer& p : pointers) {
            if (p.down && TakesPress(*this, p.position)) {
                pressed_ = true;
                pointerId_ = p.id;
                break;
            }
        }
        return;
    }
    const Pointer* p = Find(pointers, pointerId_);
    // The press is cleared before Click runs other code, which therefore finds the button
    // released. `p` stays usable, as release only resets the button's own fields.
    if (!p || p->up) {
        release();
    }
    // Sliding off before lifting cancels the click.
    if (p && p->up && Contains(p->position)) {
        Click();
    }
}

// Without this, a press held at the moment of disabling would still be pending at the next Update.
void Button::OnDisable() {
    pressed_ = false;
    pointerId_ = kNoPointer;
}

// ---- Slider ----

void Slider::SetValueWithoutNotify(float value) {
    // std::clamp needs ordered bounds; sorting them here allows a slider whose minValue is the
    // larger, which then runs backwards.
    value_ = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

void Slider::SetValue(float value) {
    const float before = value_;
    SetValueWithoutNotify(value);
    // Compared after clamping: setting 2 on a 0 to 1 slider already at 1 raises nothing.
    if (value_ != before) {
        onValueChanged.Raise(value_);
    }
}

void Slider::Awake() {
    SetValueWithoutNotify(initialValue);
}

void Slider::Update() {
    const auto release = [this] {
        dragging_ = false;
        pointerId_ = kNoPointer;
    };
    if (!interactable) {
        release();
        return;
    }
    const auto& pointers = Pointers(world().input());
    if (!dragging_) {
        for (const Pointer& p : pointers) {
            if (p.down && TakesPress(*this, p.position)) {
                dragging_ = true;
                pointerId_ = p.id;
                break;
            }
        }
        // A fresh press goes on to the code below, so the value jumps to the pointer in the same
        // frame.
        if (!dragging_) {
            return;
        }
    }
    const Pointer* p = Find(pointers, pointerId_);
    if (!p) {
        release();
        return;
    }
    // Past either end the value stays at that end, so a fast drag still reaches it.
    const ScreenRect rect = Rect();
    const float width = rect.size().x;
    const float t =
        width > 0.0f ? std::clamp((p->position.x - rect.min.x) / width, 0.0f, 1.0f) : 0.0f;
    // With a rect from x 100 to 300 and values 10 to 20, a pointer at 150 gives t 0.25 and the
    // value 12.5. A rect without width gives minValue.
    SetValue(minValue + (maxValue - minValue) * t);
    // Released after the value is set, so the place where the pointer lifts still counts.
    if (p->up) {
        release();
    }
}

void Slider::OnDisable() {
    dragging_ = false;
    pointerId_ = kNoPointer;
}

// ---- Dropdown ----

void Dropdown::SetValueWithoutNotify(int index) {
    // An empty list gives 0 rather than -1, so the value is then 0 although no such option exists.
    const int last = std::max(0, static_cast<int>(options.size()) - 1);
    value_ = std::clamp(index, 0, last);
}

void Dropdown::SetValue(int index) {
    const int before = value_;
    SetValueWithoutNotify(index);
    if (value_ != before) {
        onValueChanged.Raise(value_);
    }
}

ScreenRect Dropdown::OptionRect(int index) const {
    const ScreenRect own = Rect();
    // Options stack towards smaller y, each as large as the dropdown itself: if that spans y 100
    // to 140, option 0 spans 60 to 100 and option 1 spans 20 to 60.
    const Vec2 step(0.0f, own.size().y * static_cast<float>(index + 1));
    return {own.min - step, own.max - step};
}

void Dropdown::Update() {
    if (!interactable) {
        pressed_ = false;
        pointerId_ = kNoPointer;
        expanded_ = false;
        return;
    }
    const auto& pointers = Pointers(world().input());
    if (!pressed_) {
        for (const Pointer& p : pointers) {
            if (!p.down) {
                continue;
            }
            // Options are tried first because they lie outside the dropdown's own rect, where
            // TakesPress would refuse the point.
            const int option = OptionAt(*this, p.position);
            if (option >= 0 || TakesPress(*this, p.position)) {
                pressed_ = true;
                pointerId_ = p.id;
                // A value of -1 records that the press began on the dropdown itself rather than on
                // an option.
                pressedOption_ = option;
                break;
            }
            // A press anywhere else closes the list, as the player expects.
            expanded_ = false;
        }
        return;
    }
    const Pointer* p = Find(pointers, pointerId_);
    if (!p) {
        pressed_ = false;
        pointerId_ = kNoPointer;
        return;
    }
    if (!p->up) {
        return;
    }
    pressed_ = false;
    pointerId_ = kNoPointer;
    if (pressedOption_ < 0) {
        if (Contains(p->position)) {
            expanded_ = !expanded_;
        }
    } else if (OptionAt(*this, p->position) == pressedOption_) {
        // Press and release must be on the same option; otherwise the list stays open and the
        // value is kept. The list closes before listeners run, and choosing the current option
        // closes it without an event.
        expanded_ = false;
        SetValue(pressedOption_);
    }
}

void Dropdown::OnDisable() {
    pressed_ = false;
    pointerId_ = kNoPointer;
    pressedOption_ = -1;
    expanded_ = false;
}

// ---- FollowerJoystick ----

void FollowerJoystick::Update() {
    const Input& input = world().input();
    const auto& pointers = Pointers(input);
    if (pointerId_ == kNone) {
        for (const Pointer& p : pointers) {
            if (p.down && TakesPress(*this, p.position)) {
                pointerId_ = p.id;
                // The stick is centred where the finger lands, so a press starts with no
                // deflection.
                base_ = p.position;
                break;
            }
        }
    }
    if (pointerId_ != kNone) {
        const Pointer* p = Find(pointers, pointerId_);
        if (!p || !p->held) {
            pointerId_ = kNone;
        } else {
            // handleRange is in reference units: 100 at scale 2 is 200 pixels, so a drag of 100
            // pixels gives 0.5 and one of 300 is shortened to 1.
            const float range = handleRange * scale();
            Vec2 d = range > 0.0f ? (p->position - base_) / range : Vec2(0.0f);
            if (glm::length(d) > 1.0f) {
                d = glm::normalize(d);
            }
            deflection_ = Deadened(d, deadZone);
        }
    }
    // Tested again rather than in an else, so keys and stick take over in the very frame the
    // finger lifts.
    if (pointerId_ == kNone) {
        // At rest the base is drawn in the middle of the area.
        base_ = Rect().center();
        deflection_ = keyboardAndGamepad ? KeysDeflection(input, deadZone) : Vec2(0.0f);
    }
    if (OnScreenControlsHandler* h = handler.get()) {
        // Sent on each Update, zero included, which is how the handler learns that the stick was
        // let go.
        h->FollowerJoystickMovement(deflection_);
    }
}

void FollowerJoystick::OnDisable() {
    pointerId_ = kNone;
    deflection_ = Vec2(0.0f);
}

// Drawing order plays no part here: any widget that catches presses counts, as does an option of
// an open list, which lies outside its dropdown's rect.
bool IsPointerOverWidget(const World& world, Vec2 screenPoint) {
    std::vector<Widget*> widgets;
    world.FindObjectsOfType(widgets);
    return std::any_of(widgets.begin(), widgets.end(), [screenPoint](const Widget* w) {
        if (!w->raycastTarget) {
            return false;
        }
        const auto* dropdown = dynamic_cast<const Dropdown*>(w);
        return w->Contains(screenPoint) || (dropdown && OptionAt(*dropdown, screenPoint) >= 0);
    });
}

}  // namespace engine
