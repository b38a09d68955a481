#include "engine/MenuNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace engine {
namespace {

bool Operable(const Widget& w) {
    if (const auto* b = dynamic_cast<const Button*>(&w)) {
        return b->interactable;
    }
    if (const auto* s = dynamic_cast<const Slider*>(&w)) {
        return s->interactable;
    }
    if (const auto* d = dynamic_cast<const Dropdown*>(&w)) {
        return d->interactable;
    }
    return false;
}

// The main call of a screen is its biggest control; among equals the highest.
Widget* Default(const std::vector<Widget*>& controls) {
    Widget* best = nullptr;
    for (Widget* w : controls) {
        const ScreenRect r = w->Rect();
        const float area = r.size().x * r.size().y;
        if (!best) {
            best = w;
            continue;
        }
        const ScreenRect b = best->Rect();
        const float bestArea = b.size().x * b.size().y;
        if (area > bestArea * 1.05f || (area > bestArea * 0.95f && r.center().y > b.center().y)) {
            best = w;
        }
    }
    return best;
}

bool Pressed(const Input& input, std::initializer_list<Key> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](Key k) { return input.GetKeyDown(k); });
}

}  // namespace

MenuNavigator::Screen MenuNavigator::TopScreen() const {
    std::vector<Widget*> widgets;
    world().FindObjectsOfType(widgets);
    // A backdrop that covers the screen and catches the pointer hides everything under it.
    int top = std::numeric_limits<int>::min();
    for (const Widget* w : widgets) {
        if (w->stretch && w->raycastTarget) {
            top = std::max(top, EffectiveOrder(*w));
        }
    }
    Screen screen;
    for (Widget* w : widgets) {
        const bool joystick = dynamic_cast<const FollowerJoystick*>(w) != nullptr;
        if (EffectiveOrder(*w) < top) {
            continue;
        }
        screen.driving = screen.driving || joystick;
        if (Operable(*w)) {
            screen.controls.push_back(w);
        }
    }
    return screen;
}

void MenuNavigator::Update() {
    const Input& input = world().input();
    if (input.GetMouseButtonDown(0) || input.touchCount() > 0) {
        shown_ = false;
    }
    const bool arrows = Pressed(input, {Key::Up, Key::Down, Key::Left, Key::Right, Key::Tab});
    const bool press = Pressed(input, {Key::Enter, Key::Space, Key::U});
    if (!arrows && !press && !shown_) {
        return;
    }
    const Screen screen = TopScreen();
    if (screen.driving) {
        shown_ = false;
        return;
    }
    Widget* current = focused_.get();
    const bool stillThere = current && std::find(screen.controls.begin(), screen.controls.end(),
                                                 current) != screen.controls.end();
    if (!stillThere) {
        focused_ = Default(screen.controls);
        if (!arrows && !press) {
            return;
        }
        // The first key shows where the focus is; the next ones move or press it.
        shown_ = focused_.get() != nullptr;
        return;
    }
    if (!shown_ && (arrows || press)) {
        shown_ = true;
        return;
    }
    Act(input, screen, current, press);
}

// With the focus shown, a press presses it and an arrow moves it, or steps the slider or list
// it is on.
void MenuNavigator::Act(const Input& input, const Screen& screen, Widget* current, bool press) {
    if (press) {
        Press();
    } else if (input.GetKeyDown(Key::Tab) || input.GetKeyDown(Key::Down)) {
        Move(screen, {0.0f, -1.0f});
    } else if (input.GetKeyDown(Key::Up)) {
        Move(screen, {0.0f, 1.0f});
    } else if (input.GetKeyDown(Key::Left) || input.GetKeyDown(Key::Right)) {
        const float way = input.GetKeyDown(Key::Right) ? 1.0f : -1.0f;
        if (auto* slider = dynamic_cast<Slider*>(current)) {
            slider->SetValue(slider->value() + way * (slider->maxValue - slider->minValue) * 0.1f);
        } else if (auto* dropdown = dynamic_cast<Dropdown*>(current)) {
            dropdown->SetValue(dropdown->value() + static_cast<int>(way));
        } else {
            Move(screen, {way, 0.0f});
        }
    }
}

// The nearest control that way, counting a step across as costlier than one along it; with none
// that way the focus stays.
void MenuNavigator::Move(const Screen& screen, Vec2 direction) {
    const Widget* from = focused_.get();
    if (!from) {
        return;
    }
    const Vec2 origin = from->Rect().center();
    Widget* best = nullptr;
    float bestCost = std::numeric_limits<float>::max();
    for (Widget* w : screen.controls) {
        if (w == from) {
            continue;
        }
        const Vec2 d = w->Rect().center() - origin;
        const float along = d.x * direction.x + d.y * direction.y;
        const float across = std::abs(d.x * direction.y - d.y * direction.x);
        // Within 45 degrees of the way asked: a control up and to the side is not "right".
        if (along <= 1.0f || across > along) {
            continue;
        }
        const float cost = along + across * 2.0f;
        if (cost < bestCost) {
            bestCost = cost;
            best = w;
        }
    }
    if (best) {
        focused_ = best;
    }
}

void MenuNavigator::Press() {
    Widget* w = focused_.get();
    if (auto* button = dynamic_cast<Button*>(w)) {
        button->Click();
    } else if (auto* dropdown = dynamic_cast<Dropdown*>(w)) {
        const int count = static_cast<int>(dropdown->options.size());
        if (count > 0) {
            dropdown->SetValue((dropdown->value() + 1) % count);
        }
    }
}

}  // namespace engine
