/*
 * Gathers key, mouse, stick and touch writes into a next state and, at each BeginFrame, turns them
 * into the state that readers poll. BeginFrame first saves the parts of current_ that later
 * comparisons need, then builds the new current_, and only then applies the releases that were
 * held back. That delay is what lets a press and release falling between two frames still show for
 * one frame. Touches follow the same path with phases: fingers_ holds what the next frame shows,
 * and waiting_ holds presses whose id is still taken.
 */
#include "engine/Input.h"

#include <algorithm>

namespace engine {
namespace {

// Indexed by the value of Key, so the order must follow the enum: a name inserted in only one of
// the two shifts those after it. Too many names fail to compile, while too few leave empty entries
// at the end.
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
    // Entry 0 is skipped because Key::Unknown is also the answer when nothing matches. The match
    // is exact, case included.
    for (size_t i = 1; i < kKeyNames.size(); ++i) {
        if (kKeyNames[i] == name) {
            return static_cast<Key>(i);
        }
    }
    return Key::Unknown;
}

// Indexes the table without a check, so the key must be below Key::Count.
std::string_view KeyName(Key key) {
    return kKeyNames[static_cast<size_t>(key)];
}

void Input::SetKey(Key key, bool held) {
    bool& next = next_.keys[Index(key)];
    // True while a press is waiting that no frame has shown: next_ has it, current_ does not.
    const bool unseen = next && !current_.keys[Index(key)];
    if (held) {
        // Pressing again withdraws a delayed release; otherwise a key let go and pressed again
        // between frames would drop after one frame while still held.
        std::erase(releaseAfterFrame_, key);
    } else if (unseen) {
        if (std::find(releaseAfterFrame_.begin(), releaseAfterFrame_.end(), key) ==
            releaseAfterFrame_.end()) {
            releaseAfterFrame_.push_back(key);
        }
        // Leaves next_ set so that the coming frame sees the press; BeginFrame clears it
        // afterwards.
        return;
    }
    next = held;
}

void Input::TapKey(Key key) {
    SetKey(key, true);
    // SetKey has just erased the key from the list, so it cannot be entered twice.
    releaseAfterFrame_.push_back(key);
}

// The same delay as in SetKey, with a flag per button instead of a list: down and up between
// frames leaves next_ true and the flag set, and down again clears the flag. The button indexes
// arrays directly, so it must be from 0 to kMouseButtons - 1.
void Input::SetMouseButton(int button, bool held) {
    const bool unseen = next_.mouse[button] && !current_.mouse[button];
    releaseMouseAfterFrame_[button] = !held && unseen;
    if (held || !unseen) {
        next_.mouse[button] = held;
    }
}

// The pointer goes into current_.touches, so it must not be kept past the next BeginFrame.
const Touch* Input::TouchInSlot(int slot) const {
    auto it = std::find_if(current_.touches.begin(), current_.touches.end(),
                           [slot](const Touch& t) { return t.slot == slot; });
    return it == current_.touches.end() ? nullptr : &*it;
}

bool Input::Ending(const Finger& f) {
    return f.liftAfterFrame || f.touch.phase == TouchPhase::Ended ||
           f.touch.phase == TouchPhase::Canceled;
}

// A waiting press is newer than the finger of the same id in fingers_, so waiting_ is searched
// first. The pointer holds only until either vector changes.
Input::Finger* Input::Latest(int id) {
    const auto same = [id](const Finger& f) { return f.touch.id == id; };
    if (auto it = std::find_if(waiting_.rbegin(), waiting_.rend(), same); it != waiting_.rend()) {
        return &*it;
    }
    auto it = std::find_if(fingers_.begin(), fingers_.end(), same);
    return it == fingers_.end() ? nullptr : &*it;
}

void Input::TouchDown(int id, Vec2 position) {
    Finger* latest = Latest(id);
    if (latest && !Ending(*latest)) {
        latest->touch.position = position;
        return;
    }
    // Phones reuse ids: a finger down again before the frame that shows its lift waits for it.
    // One waiting press per id: a flood of taps too quick for any frame to see becomes one
    // tap, and a finger put down after it is not queued behind the rest.
    const Finger press{.touch = {id, TouchPhase::Began, position}};
    // Tells by address whether the press found is in waiting_. Say id 3 is lifted, tapped and put
    // down again before a frame: the tap enters waiting_, and the last press overwrites it,
    // pending lift included.
    if (latest && latest >= waiting_.data() && latest < waiting_.data() + waiting_.size()) {
        *latest = press;
        return;
    }
    (latest ? waiting_ : fingers_).push_back(press);
}

void Input::TouchMove(int id, Vec2 position) {
    Finger* latest = Latest(id);
    if (!latest || Ending(*latest)) {
        return;
    }
    // Began means no frame has shown the finger yet, as AdvanceFingers replaces it after the first
    // one. Turning it into Moved here would lose the start.
    if (latest->touch.phase != TouchPhase::Began) {
        latest->touch.phase = TouchPhase::Moved;
    }
    latest->touch.position = position;
}

void Input::TouchUp(int id) {
    Finger* latest = Latest(id);
    if (!latest || Ending(*latest)) {
        return;
    }
    // A press no frame has seen yet still begins; it ends in the frame after.
    if (latest->touch.phase == TouchPhase::Began) {
        latest->liftAfterFrame = true;
    } else {
        latest->touch.phase = TouchPhase::Ended;
    }
}

void Input::AssignSlots() {
    for (Finger& f : fingers_) {
        if (f.hasSlot) {
            continue;
        }
        int slot = 0;
        // With slots 0 and 2 taken, a new finger gets 1. A finger in its Ended frame still holds
        // its slot, as AdvanceFingers removes it only afterwards.
        while (std::any_of(fingers_.begin(), fingers_.end(), [slot](const Finger& other) {
            return other.hasSlot && other.touch.slot == slot;
        })) {
            ++slot;
        }
        f.touch.slot = slot;
        f.hasSlot = true;
    }
}

// What the next frame sees unless someone writes again: ended touches go, the others are
// stationary until moved, and presses that waited for their id to be free go down.
void Input::AdvanceFingers() {
    std::erase_if(fingers_, [](const Finger& f) {
        return f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Canceled;
    });
    for (Finger& f : fingers_) {
        // A tap made between frames shows as Began in the first frame, becomes Ended here, and is
        // erased after the second.
        f.touch.phase = f.liftAfterFrame ? TouchPhase::Ended : TouchPhase::Stationary;
        f.liftAfterFrame = false;
    }
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        const int id = it->touch.id;
        if (std::any_of(fingers_.begin(), fingers_.end(),
                        [id](const Finger& f) { return f.touch.id == id; })) {
            ++it;
            continue;
        }
        fingers_.push_back(*it);
        it = waiting_.erase(it);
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
    // An Ended touch stays in simulated_ for the frame that shows it, so it must not count as
    // down, or the release would repeat forever.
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

bool Input::changed() const {
    const bool touched =
        std::any_of(current_.touches.begin(), current_.touches.end(),
                    [](const Touch& t) { return t.phase != TouchPhase::Stationary; });
    return touched || current_.keys != previous_.keys || current_.mouse != previous_.mouse ||
           current_.mousePosition != previous_.mousePosition || current_.axes != previous_.axes ||
           current_.focused != previous_.focused;
}

void Input::BeginFrame() {
    previous_.keys = current_.keys;
    previous_.mouse = current_.mouse;
    previous_.mousePosition = current_.mousePosition;
    previous_.axes = current_.axes;
    previous_.focused = current_.focused;
    // A fed frame replaces only current_. The writers' state, the delayed releases and the fingers
    // stay as they are until the next frame that is not fed.
    if (fed_) {
        current_ = std::move(*fed_);
        fed_.reset();
        return;
    }
    current_.keys = next_.keys;
    current_.mouse = next_.mouse;
    current_.mousePosition = next_.mousePosition;
    current_.acceleration = next_.acceleration;
    current_.axes = next_.axes;
    current_.focused = next_.focused;
    // Slots must be set before the touches are copied, or a new finger would show the default slot
    // 0 in its first frame.
    AssignSlots();
    current_.touches.clear();
    for (const Finger& f : fingers_) {
        current_.touches.push_back(f.touch);
    }
    SimulateTouch();

    // Taps and presses let go between frames lift now that a frame has seen them.
    for (Key key : releaseAfterFrame_) {
        next_.keys[Index(key)] = false;
    }
    releaseAfterFrame_.clear();
    for (int button = 0; button < kMouseButtons; ++button) {
        if (releaseMouseAfterFrame_[button]) {
            next_.mouse[button] = false;
            releaseMouseAfterFrame_[button] = false;
        }
    }
    // Comes after the copy into current_.touches, since it already moves the phases on to the
    // following frame.
    AdvanceFingers();
}

}  // namespace engine
