#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class Key {
    Unknown,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Space,
    Enter,
    Escape,
    Tab,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// "N", "Space", "Left", ... as used on the command line; Key::Unknown for any other text.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.0f};  // screen pixels, origin at the bottom left
    // The touchscreen's slot (touch0, touch1, ...): a finger keeps its slot while it is down,
    // and a finger going down takes the lowest free one.
    int slot = 0;
};

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, Count };

// Input as polled state: what is held now and what was held in the previous frame, so "went
// down this frame" is a comparison. Backends, tests and the autopilot write the next state;
// the frame loop makes it current at the start of each frame.
class Input {
public:
    static constexpr int kMouseButtons = 3;

    // Reading, during a frame.
    bool GetKey(Key key) const { return current_.keys[Index(key)]; }
    bool GetKeyDown(Key key) const {
        return current_.keys[Index(key)] && !previous_.keys[Index(key)];
    }
    bool GetKeyUp(Key key) const {
        return !current_.keys[Index(key)] && previous_.keys[Index(key)];
    }
    bool GetMouseButton(int button) const { return current_.mouse[button]; }
    bool GetMouseButtonDown(int button) const {
        return current_.mouse[button] && !previous_.mouse[button];
    }
    bool GetMouseButtonUp(int button) const {
        return !current_.mouse[button] && previous_.mouse[button];
    }
    Vec2 mousePosition() const { return current_.mousePosition; }
    // In the order the fingers went down.
    const std::vector<Touch>& touches() const { return current_.touches; }
    int touchCount() const { return static_cast<int>(current_.touches.size()); }
    // The touch in a slot this frame; null when the slot is free.
    const Touch* TouchInSlot(int slot) const;
    // Absent on machines without the sensor.
    std::optional<Vec3> acceleration() const { return current_.acceleration; }
    float GetAxis(GamepadAxis axis) const { return current_.axes[static_cast<int>(axis)]; }
    Vec2 screenSize() const { return screenSize_; }
    // Screen pixels per CSS pixel on the page, per window unit on the desktop.
    float pixelDensity() const { return pixelDensity_; }
    // The player's interface size: 1 normal, below it smaller, above it larger.
    float interfaceSize() const { return interfaceSize_; }
    // Whether the window or page has the user's attention; headless runs always have it.
    bool focused() const { return current_.focused; }
    bool focusLost() const { return !current_.focused && previous_.focused; }
    bool focusGained() const { return current_.focused && !previous_.focused; }
    // Whether this frame's input differs from the last one's: a key or button went down or up,
    // the pointer or a stick moved, a finger went down, moved or lifted, the focus came or
    // went. The tilt sensor, which never rests, is left out.
    bool changed() const;

    // Writing, for the next frame. A key or button pressed and let go again before a frame saw
    // it is held for that one frame, so no press is lost between frames.
    void SetKey(Key key, bool held);
    // Held for exactly one frame.
    void TapKey(Key key);
    void SetMouseButton(int button, bool held);
    void SetMousePosition(Vec2 position) { next_.mousePosition = position; }
    // Touches: Began, then Moved or Stationary while held, then Ended; the engine advances the
    // phases, so a writer only says where the finger is and when it lifts. Every press is seen:
    // one lifted before a frame saw it begins in that frame and ends in the next, and a finger
    // put down again with the same id before its lift was seen begins in the frame after.
    void TouchDown(int id, Vec2 position);
    void TouchMove(int id, Vec2 position);
    void TouchUp(int id);
    void SetAcceleration(std::optional<Vec3> acceleration) { next_.acceleration = acceleration; }
    void SetAxis(GamepadAxis axis, float value) { next_.axes[static_cast<int>(axis)] = value; }
    void SetScreenSize(Vec2 size) { screenSize_ = size; }
    void SetPixelDensity(float density) { pixelDensity_ = density > 0.0f ? density : 1.0f; }
    void SetInterfaceSize(float size) { interfaceSize_ = size > 0.0f ? size : 1.0f; }
    void SetFocused(bool focused) { next_.focused = focused; }
    // While on, a frame with no real touch shows the left mouse button as touch 0 at the mouse
    // position (Began, then Moved or Stationary while held, Ended on release), so touch code
    // can be played with a mouse.
    void SetTouchSimulation(bool on) { touchSimulation_ = on; }
    bool touchSimulation() const { return touchSimulation_; }

    // Frame loop: the next state becomes current.
    void BeginFrame();

    // Everything one frame's input holds.
    struct State {
        std::array<bool, static_cast<size_t>(Key::Count)> keys{};
        std::array<bool, kMouseButtons> mouse{};
        Vec2 mousePosition{0.0f};
        std::vector<Touch> touches;  // the simulated touch included
        std::optional<Vec3> acceleration;
        std::array<float, static_cast<size_t>(GamepadAxis::Count)> axes{};
        bool focused = true;
    };
    // What the frame sees, as the frame loop made it: a recorder reads it once the frame began.
    const State& frameState() const { return current_; }
    // The next frame sees exactly `state`, whatever the writers left: a replay feeds each
    // recorded frame back this way.
    void Feed(const State& state) { fed_ = state; }

private:
    // A finger as the writers left it for the next frame.
    struct Finger {
        Touch touch;
        bool liftAfterFrame = false;  // lifted before any frame saw it go down
        bool hasSlot = false;
    };
    static size_t Index(Key key) { return static_cast<size_t>(key); }
    static bool Ending(const Finger& f);
    // The latest press of a finger: a waiting one, else the one the next frame shows.
    Finger* Latest(int id);
    void SimulateTouch();
    void AdvanceFingers();
    void AssignSlots();

    State previous_;
    State current_;
    State next_;
    std::vector<Key> releaseAfterFrame_;
    std::array<bool, kMouseButtons> releaseMouseAfterFrame_{};
    std::vector<Finger> fingers_;  // what the next frame shows
    std::vector<Finger> waiting_;  // pressed again before the frame that shows the lift
    Vec2 screenSize_{1080.0f, 1920.0f};
    float pixelDensity_ = 1.0f;
    float interfaceSize_ = 1.0f;
    bool touchSimulation_ = false;
    std::optional<Touch> simulated_;  // the simulated touch of the current frame
    std::optional<State> fed_;
};

}  // namespace engine
