#include "engine/Input.h"

#include <algorithm>

namespace engine {
namespace {

constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kKeyNames{
    "Unknown", "A",         "B",          "C",           "D",
    "E",       "F",         "G",          "H",           "I",
    "J",       "K",         "L",          "M",           "N",
    "O",       "P",         "Q",          "R",           "S",
    "T",       "U",         "V",          "W",           "X",
    "Y",       "Z",         "0",          "1",           "2",
    "3",       "4",         "5",          "6",           "7",
    "8",       "9",         "Space",      "Enter",       "Escape",
    "Tab",     "Backspace", "Left",       "Right",       "Up",
    "Down",    "LeftShift", "RightShift", "LeftControl", "RightControl",
    "F1",      "F2",        "F3",         "F4",          "F5",
    "F6",      "F7",        "F8",         "F9",          "F10",
    "F11",     "F12"};

}  // namespace

Key KeyFromName(std::string_view name) {
    for (size_t i = 1; i < kKeyNames.size(); ++i) {
        if (kKeyNames[i] == name) {
            return static_cast<Key>(i);
        }
    }
    return Key::Unknown;
}

std::string_view KeyName(Key key) {
    return kKeyNames[static_cast<size_t>(key)];
}

void Input::TapKey(Key key) {
    SetKey(key, true);
    releaseAfterFrame_.push_back(key);
}

Touch* Input::FindNext(int id) {
    auto it = std::find_if(next_.touches.begin(), next_.touches.end(),
                           [id](const Touch& t) { return t.id == id; });
    return it == next_.touches.end() ? nullptr : &*it;
}

void Input::TouchDown(int id, Vec2 position) {
    if (Touch* t = FindNext(id)) {
        t->position = position;
        return;
    }
    next_.touches.push_back({id, TouchPhase::Began, position});
}

void Input::TouchMove(int id, Vec2 position) {
    if (Touch* t = FindNext(id)) {
        if (t->phase != TouchPhase::Began) {
            t->phase = TouchPhase::Moved;
        }
        t->position = position;
    }
}

void Input::TouchUp(int id) {
    if (Touch* t = FindNext(id)) {
        t->phase = TouchPhase::Ended;
    }
}

void Input::SimulateTouch() {
    // A real finger takes over; a mouse press that outlived it shows as a new touch afterwards.
    if (!touchSimulation_ || !current_.touches.empty()) {
        simulated_.reset();
        return;
    }
    const bool held = current_.mouse[0];
    const Vec2 position = current_.mousePosition;
    const bool wasDown = simulated_ && simulated_->phase != TouchPhase::Ended;
    if (held) {
        const TouchPhase phase = !wasDown                           ? TouchPhase::Began
                                 : simulated_->position != position ? TouchPhase::Moved
                                                                    : TouchPhase::Stationary;
        simulated_ = Touch{0, phase, position};
    } else if (wasDown) {
        simulated_ = Touch{0, TouchPhase::Ended, position};
    } else {
        simulated_.reset();
    }
    if (simulated_) {
        current_.touches.push_back(*simulated_);
    }
}

void Input::BeginFrame() {
    previous_.keys = current_.keys;
    previous_.mouse = current_.mouse;
    previous_.focused = current_.focused;
    current_.keys = next_.keys;
    current_.mouse = next_.mouse;
    current_.mousePosition = next_.mousePosition;
    current_.acceleration = next_.acceleration;
    current_.axes = next_.axes;
    current_.focused = next_.focused;
    current_.touches = next_.touches;
    SimulateTouch();

    // What the next frame sees unless someone writes again: taps lift, ended touches go,
    // the others are stationary until moved.
    for (Key key : releaseAfterFrame_) {
        next_.keys[Index(key)] = false;
    }
    releaseAfterFrame_.clear();
    std::erase_if(next_.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : next_.touches) {
        t.phase = TouchPhase::Stationary;
    }
}

}  // namespace engine
