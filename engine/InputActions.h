#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {

class InputActionAsset;

// A bound control, read from its path once when the document is read.
struct InputControl {
    enum class Kind { TouchPosition, TouchPress, AnyTouchPress, MousePosition, MouseLeft, Key };
    Kind kind = Kind::TouchPosition;
    Key key = Key::Unknown;
};
class World;

enum class InputActionType { Button, Value, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

class InputAction;

// What a phase callback receives. Times are seconds on the input clock (real time).
struct InputActionContext {
    InputAction* action = nullptr;
    InputActionPhase phase = InputActionPhase::Waiting;
    double startTime = 0.0;
    double time = 0.0;
};

// A bad action-set document: the message says which entry and what is wrong.
class InputActionsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One action with its bindings. Supported binding paths: "<Touchscreen>/touch0/position",
// "<Touchscreen>/touch0/press", "<Touchscreen>/Press" (any finger down), "<Mouse>/position",
// "<Mouse>/leftButton", "<Keyboard>/<key>" with the key names of KeyFromName in lower camel case
// ("leftArrow", "space", "u"). Interactions: empty, or "Hold(duration=S)", which starts when
// the control is pressed, performs after S seconds held and cancels when released, before or
// after S.
class InputAction {
public:
    InputAction() = default;
    // Callers hold actions by reference: a copy would take subscribers that never hear anything.
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionType type() const { return type_; }
    const std::string& expectedControlType() const { return expectedControlType_; }
    const std::string& interactions() const { return interactions_; }
    bool initialStateCheck() const { return initialStateCheck_; }
    const std::vector<std::string>& bindingPaths() const { return paths_; }
    bool enabled() const { return enabled_; }
    InputActionPhase phase() const { return phase_; }

    Vec2 ReadVector2() const { return vector_; }
    bool IsPressed() const { return pressed_; }

    // A Button starts on press and cancels on release; with no interaction it performs right
    // after it starts. A Value starts and performs when its control appears (a finger is down),
    // performs again on each change and cancels when the control goes, keeping its last value.
    // A PassThrough only performs, on every change. Disabling a started action cancels it.
    Event<const InputActionContext&> started;
    Event<const InputActionContext&> performed;
    Event<const InputActionContext&> canceled;

private:
    friend class InputActionAsset;
    friend class InputActionMap;
    friend struct InputActionsReader;

    std::string name_, id_, expectedControlType_, interactions_;
    InputActionType type_ = InputActionType::Button;
    bool initialStateCheck_ = false;
    std::vector<std::string> paths_;
    std::vector<InputControl> controls_;
    double holdDuration_ = -1.0;  // set for a hold interaction
    bool enabled_ = false;
    InputActionPhase phase_ = InputActionPhase::Disabled;
    Vec2 vector_{0.0f};
    bool pressed_ = false;
    double startTime_ = 0.0;
    bool performedThisPress_ = false;
};

class InputActionMap {
public:
    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }
    // By name or id; throws InputActionsError when asked to and absent.
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;
    void Enable();
    void Disable();
    bool enabled() const;

private:
    friend class InputActionAsset;
    InputActionAsset* asset_ = nullptr;  // the owner, registered with the world while a map is on
    std::string name_, id_;
    std::vector<std::unique_ptr<InputAction>> actions_;
};

struct InputControlScheme {
    std::string name;
    std::string bindingGroup;
};

// An action set read from a JSON document ({"name", "maps": [{"name", "id", "actions": [...],
// "bindings": [...]}], "controlSchemes": [...]}). Once enabled, the world updates it in the input
// step of every frame, and its phase callbacks run then.
class InputActionAsset {
public:
    // Throws InputActionsError for a document that is not valid or names an unknown binding.
    static std::unique_ptr<InputActionAsset> FromJson(std::string_view json, World& world);
    ~InputActionAsset();

    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<InputActionMap>>& maps() const { return maps_; }
    const std::vector<InputControlScheme>& controlSchemes() const { return schemes_; }
    InputActionMap* FindActionMap(std::string_view nameOrId, bool throwIfNotFound = false) const;
    // "Map/Action", or an action name or id of any map.
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;
    int FindControlSchemeIndex(std::string_view name) const;

    void Enable();
    void Disable();
    bool enabled() const;

    // Called by the world once per frame, after the input model has taken the frame's state.
    void Update(const Input& input, double time);

private:
    friend class InputActionMap;
    InputActionAsset() = default;

    // What one frame read for an action, before any callback runs.
    struct Pending {
        InputAction* action;
        bool actuated;
        bool wasActuated;
        bool changed;
    };

    void ReadControls(const Input& input);
    // One action's state machine moved by what the frame read.
    static void Step(const Pending& p, double time);
    static void StepPassThrough(const Pending& p, double time);
    // False once a callback has switched the action off.
    static bool Raise(InputAction& a, InputActionPhase phase, double time);

    World* world_ = nullptr;
    std::vector<Pending> pending_;  // kept between frames so that a frame allocates nothing
    std::string name_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
    std::vector<InputControlScheme> schemes_;
};

}  // namespace engine
