/*
 * Loads input actions from a JSON document and turns polled input into started, performed and
 * canceled callbacks. FromJson builds maps, actions and bindings, and throws InputActionsError at
 * the first entry it cannot accept, so a partly read asset never reaches the caller. Enabling a
 * map registers its asset with the World. Update then works in two passes: ReadControls samples
 * the controls of each enabled action into pending_, and Step moves each action through its
 * phases. Callbacks may disable actions, so enabled_ is checked again around each one.
 */
#include "engine/InputActions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>

#include "engine/FileRead.h"
#include "engine/Input.h"
#include "engine/World.h"

namespace engine {
namespace {

// Names in a document can be of any length; a message stays one readable line.
constexpr size_t kMaxMessage = 300;

using nlohmann::json;

using ControlKind = InputControl::Kind;
using Control = InputControl;

// Turns a key name from a binding path into the spelling that KeyFromName knows: "leftArrow" loses
// its suffix and becomes "Left", and "space" becomes "Space". Only the first letter is raised, so
// "SPACE" is not found.
std::optional<Key> KeyFromPathName(std::string_view name) {
    if (name.empty()) {
        return std::nullopt;
    }
    if (name.ends_with("Arrow")) {
        name.remove_suffix(5);
    }
    std::string upper(name);
    upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
    const Key key = KeyFromName(upper);
    return key == Key::Unknown ? std::nullopt : std::optional(key);
}

// Paths are compared exactly, case included. Anything not listed here gives nullopt, which Binding
// reports as an unknown path.
std::optional<Control> ParseControl(std::string_view path) {
    if (path == "<Touchscreen>/touch0/position") {
        return Control{ControlKind::TouchPosition};
    }
    if (path == "<Touchscreen>/touch0/press") {
        return Control{ControlKind::TouchPress};
    }
    if (path == "<Touchscreen>/Press") {
        return Control{ControlKind::AnyTouchPress};
    }
    if (path == "<Mouse>/position") {
        return Control{ControlKind::MousePosition};
    }
    if (path == "<Mouse>/leftButton") {
        return Control{ControlKind::MouseLeft};
    }
    constexpr std::string_view kKeyboard = "<Keyboard>/";
    if (path.starts_with(kKeyboard)) {
        if (auto key = KeyFromPathName(path.substr(kKeyboard.size()))) {
            return Control{ControlKind::Key, *key};
        }
    }
    return std::nullopt;
}

// The frame that shows a finger lifting already counts as up.
bool IsDown(const Touch& t) {
    return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
}

// What one frame shows on a bound control: whether it is actuated, and its position if it has one.
struct Sample {
    bool actuated = false;
    std::optional<Vec2> position;
};

Sample Read(const Input& input, const Control& control) {
    const auto& touches = input.touches();
    // touch0 is a slot: when its finger lifts, a finger still held elsewhere does not move in.
    const Touch* touch0 = input.TouchInSlot(0);
    switch (control.kind) {
        case ControlKind::TouchPosition:
            if (!touch0) {
                return {};
            }
            // Counts as actuated in the frame of the lift too, so the last position still arrives.
            // TouchPress is already false in that frame.
            return {true, touch0->position};
        case ControlKind::TouchPress:
            return {touch0 && IsDown(*touch0), std::nullopt};
        case ControlKind::AnyTouchPress:
            return {std::any_of(touches.begin(), touches.end(), IsDown), std::nullopt};
        case ControlKind::MousePosition:
            // The mouse has a position in every frame, so an action of type Button or Value bound
            // to it starts with its first Step and is canceled only by disabling it.
            return {true, input.mousePosition()};
        case ControlKind::MouseLeft:
            return {input.GetMouseButton(0), std::nullopt};
        case ControlKind::Key:
            return {input.GetKey(control.key), std::nullopt};
    }
    return {};
}

// The first bound control with a position gives the value; any actuated control actuates.
Sample Read(const Input& input, const std::vector<Control>& controls) {
    // An action without bindings keeps this empty sample, so it is never actuated.
    Sample result;
    for (const Control& control : controls) {
        const Sample s = Read(input, control);
        result.actuated = result.actuated || s.actuated;
        // Binding order is priority: with touch position listed before mouse position, the finger
        // gives the value while it is there and the mouse does otherwise.
        if (!result.position && s.position) {
            result.position = s.position;
        }
    }
    return result;
}

// "" is no hold (-1), "Hold(duration=S)" a hold of S seconds; false for any other text.
bool ParseInteraction(std::string_view text, double& holdSeconds) {
    holdSeconds = -1.0;
    if (text.empty()) {
        return true;
    }
    constexpr std::string_view kPrefix = "Hold(duration=";
    if (!text.starts_with(kPrefix) || !text.ends_with(")")) {
        return false;
    }
    // The prefix ends in "=" and the text in ")", so the text is longer than the prefix and the
    // length cannot wrap. For "Hold(duration=0.4)" it is 18 - 14 - 1 = 3, which leaves "0.4".
    const std::string_view number = text.substr(kPrefix.size(), text.size() - kPrefix.size() - 1);
    // Plain decimals only ("0.4", "2", ".5"): no sign, exponent, hex or infinity. Read with
    // strtod, as not every standard library yet reads floating point with from_chars.
    const bool decimal = std::count(number.begin(), number.end(), '.') <= 1 &&
                         std::count_if(number.begin(), number.end(),
                                       [](char c) {
                                           // At least one digit is required, which refuses an
                                           // empty number and a lone ".". The cast is needed
                                           // because isdigit is undefined for negative char
                                           // values.
                                           return std::isdigit(static_cast<unsigned char>(c)) != 0;
                                       }) > 0 &&
                         std::all_of(number.begin(), number.end(), [](char c) {
                             return c == '.' || std::isdigit(static_cast<unsigned char>(c)) != 0;
                         });
    if (!decimal) {
        return false;
    }
    // The view is not null-terminated and strtod needs it to be, hence the copy.
    holdSeconds = std::strtod(std::string(number).c_str(), nullptr);
    return holdSeconds >= 0.0;
}

// Member access that names the entry in its error.
class Reader {
public:
    // Keeps a reference to the object, so the parsed document must outlive the reader. Any value
    // other than an object throws right here, which lets the other methods search it freely.
    Reader(const json& object, std::string where) : object_(object), where_(std::move(where)) {
        if (!object_.is_object()) {
            Fail("is not an object");
        }
    }

    const std::string& where() const { return where_; }

    // Being noreturn matters to callers: Binding uses its action and control right after the
    // checks that end in Fail.
    [[noreturn]] void Fail(std::string_view what) const {
        throw InputActionsError(
            Shorten(fmt::format("input actions: {} {}", where_, what), kMaxMessage));
    }

    // An absent optional member gives a shared null value, but one that is present with another
    // type throws, and so does an explicit null. Required means present with the right type; an
    // empty string passes.
    const json& Member(const char* name, json::value_t type, bool required) const {
        static const json kNull;
        auto it = object_.find(name);
        if (it == object_.end()) {
            if (required) {
                Fail(fmt::format("has no \"{}\"", name));
            }
            return kNull;
        }
        if (it->type() != type) {
            Fail(fmt::format("has a \"{}\" of the wrong type", name));
        }
        return *it;
    }
    std::string String(const char* name, bool required = false) const {
        const json& v = Member(name, json::value_t::string, required);
        return v.is_string() ? v.get<std::string>() : std::string();
    }
    bool Bool(const char* name) const {
        const json& v = Member(name, json::value_t::boolean, false);
        return v.is_boolean() && v.get<bool>();
    }
    // An absent array reads as an empty one, so callers can loop without a check. Both results are
    // references that outlast the call.
    const json& Array(const char* name, bool required = false) const {
        static const json kEmpty = json::array();
        const json& v = Member(name, json::value_t::array, required);
        return v.is_array() ? v : kEmpty;
    }

private:
    const json& object_;
    std::string where_;
};

// Names an entry in messages, falling back to its index when the name is empty: "#2" for the third
// one.
std::string Quoted(const std::string& name, size_t index) {
    return name.empty() ? fmt::format("#{}", index) : fmt::format("\"{}\"", name);
}

bool Matches(const std::string& name, const std::string& id, std::string_view nameOrId) {
    // An empty query must match nothing, as an action or map without an id stores an empty string
    // there.
    return !nameOrId.empty() && (name == nameOrId || id == nameOrId);
}

}  // namespace

// ---- Lookup ----

InputAction* InputActionMap::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    // The first match in document order wins, by name or by id. The map keeps ownership, so the
    // pointer is good only while the action lives.
    for (const auto& action : actions_) {
        if (Matches(action->name_, action->id_, nameOrId)) {
            return action.get();
        }
    }
    if (throwIfNotFound) {
        throw InputActionsError(
            fmt::format("input actions: no action \"{}\" in map \"{}\"", nameOrId, name_));
    }
    return nullptr;
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId,
                                                bool throwIfNotFound) const {
    for (const auto& map : maps_) {
        if (Matches(map->name_, map->id_, nameOrId)) {
            return map.get();
        }
    }
    if (throwIfNotFound) {
        throw InputActionsError(
            fmt::format("input actions: no map \"{}\" in \"{}\"", nameOrId, name_));
    }
    return nullptr;
}

// Accepts "map/action" or a bare action name. The split is at the first slash, so "a/b/c" looks
// for action "b/c" in map "a". A bare name is tried in each map in turn, and the first map that
// has it wins.
InputAction* InputActionAsset::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    InputAction* found = nullptr;
    if (const size_t slash = nameOrId.find('/'); slash != std::string_view::npos) {
        if (InputActionMap* map = FindActionMap(nameOrId.substr(0, slash))) {
            found = map->FindAction(nameOrId.substr(slash + 1));
        }
    } else {
        for (const auto& map : maps_) {
            if ((found = map->FindAction(nameOrId))) {
                break;
            }
        }
    }
    // An unknown map and an unknown action both end here, so the message shows the full text that
    // was asked for.
    if (!found && throwIfNotFound) {
        throw InputActionsError(
            fmt::format("input actions: no action \"{}\" in \"{}\"", nameOrId, name_));
    }
    return found;
}

int InputActionAsset::FindControlSchemeIndex(std::string_view name) const {
    for (size_t i = 0; i < schemes_.size(); ++i) {
        if (schemes_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// ---- Reading the document ----

// One action or binding of the document, read into the action's state.
struct InputActionsReader {
    static std::unique_ptr<InputAction> Action(const json& entry, const std::string& where);
    static void Binding(const json& entry, const std::string& where, InputActionMap& map);
};

std::unique_ptr<InputAction> InputActionsReader::Action(const json& entry,
                                                        const std::string& where) {
    // The first reader can only name the entry by its index. Once the name is known, a second
    // reader takes over so that later errors quote it.
    Reader r(entry, where);
    auto action = std::make_unique<InputAction>();
    action->name_ = r.String("name", true);
    Reader named(entry, fmt::format("{}, action \"{}\"", where, action->name_));
    const std::string type = named.String("type", true);
    if (type == "Button") {
        action->type_ = InputActionType::Button;
    } else if (type == "Value") {
        action->type_ = InputActionType::Value;
    } else if (type == "PassThrough") {
        action->type_ = InputActionType::PassThrough;
    } else {
        named.Fail(fmt::format("has an unknown type \"{}\"", type));
    }
    action->id_ = named.String("id");
    action->expectedControlType_ = named.String("expectedControlType");
    // Read only for the type check: a value that is not a string is refused, and a string has no
    // effect.
    named.String("processors");
    action->interactions_ = named.String("interactions");
    if (!ParseInteraction(action->interactions_, action->holdDuration_)) {
        named.Fail(fmt::format("has an unknown interaction \"{}\"", action->interactions_));
    }
    action->initialStateCheck_ = named.Bool("initialStateCheck");
    return action;
}

// Adds one control to an action that must already be in the map, so all actions of a map are read
// before its bindings. The target may be a name or an id, and is looked up in this map alone.
void InputActionsReader::Binding(const json& entry, const std::string& where, InputActionMap& map) {
    Reader r(entry, where);
    const std::string path = r.String("path", true);
    const std::string target = r.String("action", true);
    r.String("name");
    r.String("processors");
    r.String("groups");
    // Checked before the path is parsed, so a composite is reported as such and not as an unknown
    // path.
    if (r.Bool("isComposite") || r.Bool("isPartOfComposite")) {
        r.Fail("is a composite, which is not supported");
    }
    InputAction* action = map.FindAction(target);
    if (!action) {
        r.Fail(fmt::format("names an unknown action \"{}\"", target));
    }
    const std::optional<Control> control = ParseControl(path);
    if (!control) {
        r.Fail(fmt::format("has an unknown path \"{}\"", path));
    }
    const std::string interactions = r.String("interactions");
    double hold = -1.0;
    if (!ParseInteraction(interactions, hold)) {
        r.Fail(fmt::format("has an unknown interaction \"{}\"", interactions));
    }
    // One state machine per action: a binding's hold stands in when the action has none.
    if (hold >= 0.0 && action->holdDuration_ < 0.0) {
        action->holdDuration_ = hold;
    }
    // Both lists grow together, so the same index in each belongs to the same binding.
    action->paths_.push_back(path);
    action->controls_.push_back(*control);
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text, World& world) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        // Out-of-range numbers are not parse errors to nlohmann, but the document is as unusable.
        throw InputActionsError(Shorten(
            fmt::format("input actions: the document is not JSON: {}", e.what()), kMaxMessage));
    }
    std::unique_ptr<InputActionAsset> asset(new InputActionAsset());
    // Set before anything can fail: the destructor uses world_, and it also runs when a bad entry
    // throws further down.
    asset->world_ = &world;
    const Reader top(doc, "the document");
    asset->name_ = top.String("name");

    const json& maps = top.Array("maps", true);
    for (size_t m = 0; m < maps.size(); ++m) {
        const Reader mr(maps[m], fmt::format("map #{}", m));
        auto map = std::make_unique<InputActionMap>();
        map->asset_ = asset.get();
        map->name_ = mr.String("name", true);
        const std::string where = fmt::format("map {}", Quoted(map->name_, m));
        const Reader named(maps[m], where);
        // The map is not yet in the asset, so it cannot find itself. Earlier ids count as well as
        // names, while empty names never match, so several unnamed maps can stand side by side.
        if (asset->FindActionMap(map->name_)) {
            named.Fail("is defined twice");
        }
        map->id_ = named.String("id");

        const json& actions = named.Array("actions", true);
        for (size_t a = 0; a < actions.size(); ++a) {
            auto action =
                InputActionsReader::Action(actions[a], fmt::format("{}, action #{}", where, a));
            if (map->FindAction(action->name_)) {
                named.Fail(fmt::format("defines action \"{}\" twice", action->name_));
            }
            map->actions_.push_back(std::move(action));
        }
        const json& bindings = named.Array("bindings", true);
        for (size_t b = 0; b < bindings.size(); ++b) {
            std::string id;
            // The id is only wanted for messages, so one of the wrong type is passed over. A
            // binding that is not an object is left for Binding to refuse.
            if (bindings[b].is_object() && bindings[b].contains("id") &&
                bindings[b]["id"].is_string()) {
                id = bindings[b]["id"].get<std::string>();
            }
            InputActionsReader::Binding(bindings[b],
                                        fmt::format("{}, binding {}", where, Quoted(id, b)), *map);
        }
        // A map joins the asset only once it is fully read; its actions and bindings have been
        // checked by then.
        asset->maps_.push_back(std::move(map));
    }

    const json& schemes = top.Array("controlSchemes");
    for (size_t s = 0; s < schemes.size(); ++s) {
        const Reader sr(schemes[s], fmt::format("control scheme #{}", s));
        InputControlScheme scheme;
        scheme.name = sr.String("name", true);
        scheme.bindingGroup = sr.String("bindingGroup");
        sr.Array("devices");
        asset->schemes_.push_back(std::move(scheme));
    }
    return asset;
}

// Takes the asset off the World's list before its memory goes. The World must therefore outlive
// its assets.
InputActionAsset::~InputActionAsset() {
    world_->RemoveActionAsset(this);
}

// ---- Enabling ----

void InputActionMap::Enable() {
    Input& input = asset_->world_->input();
    for (const auto& action : actions_) {
        // Actions already on are left alone, so enabling a map twice does not interrupt a press in
        // progress.
        if (action->enabled_) {
            continue;
        }
        action->enabled_ = true;
        action->phase_ = InputActionPhase::Waiting;
        action->performedThisPress_ = false;
        if (action->initialStateCheck_) {
            const Sample s = Read(input, action->controls_);
            if (s.position) {
                // Sets the value without a callback. The first Update then compares against this
                // position, and reports no change if the pointer has not moved since.
                action->vector_ = *s.position;
            }
        }
    }
    asset_->world_->AddActionAsset(asset_);
}

void InputActionMap::Disable() {
    const double now = asset_->world_->time().unscaledTime;
    for (const auto& action : actions_) {
        if (!action->enabled_) {
            continue;
        }
        // An action switched off mid-press still ends, so every start is matched by a cancel.
        const bool inProgress = action->phase_ == InputActionPhase::Started ||
                                action->phase_ == InputActionPhase::Performed;
        // Switched off before the callback runs, so a callback that calls Disable again skips this
        // action instead of canceling it twice.
        action->enabled_ = false;
        action->pressed_ = false;
        action->phase_ = inProgress ? InputActionPhase::Canceled : InputActionPhase::Disabled;
        if (inProgress) {
            action->canceled.Raise(
                {action.get(), InputActionPhase::Canceled, action->startTime_, now});
            // The callback may have enabled the action again, in which case Enable has set its
            // phase to Waiting and that must stay.
            if (!action->enabled_) {
                action->phase_ = InputActionPhase::Disabled;
            }
        }
    }
    // The asset stays registered while any of its actions is on, be it in another map or switched
    // back on by a cancel callback.
    if (!asset_->enabled()) {
        asset_->world_->RemoveActionAsset(asset_);
    }
}

bool InputActionMap::enabled() const {
    return std::any_of(actions_.begin(), actions_.end(), [](const auto& a) { return a->enabled_; });
}

void InputActionAsset::Enable() {
    for (const auto& map : maps_) {
        map->Enable();
    }
}

void InputActionAsset::Disable() {
    for (const auto& map : maps_) {
        map->Disable();
    }
}

bool InputActionAsset::enabled() const {
    return std::any_of(maps_.begin(), maps_.end(), [](const auto& m) { return m->enabled(); });
}

// ---- Each frame ----

void InputActionAsset::Update(const Input& input, double time) {
    // Every control is read before any callback runs, so a callback of one action sees the
    // frame's state of all the others (the finger position when the touch starts).
    ReadControls(input);
    // Callbacks come in document order: map by map, and action by action within a map.
    for (const Pending& p : pending_) {
        Step(p, time);
    }
}

void InputActionAsset::ReadControls(const Input& input) {
    std::vector<Pending>& pending = pending_;
    pending.clear();
    for (const auto& map : maps_) {
        for (const auto& action : map->actions_) {
            if (!action->enabled_) {
                continue;
            }
            const Sample s = Read(input, action->controls_);
            // Must be worked out before vector_ takes the new position. Without a position vector_
            // keeps its last value, so a callback for the lift can still use it.
            const bool changed = s.position && *s.position != action->vector_;
            if (s.position) {
                action->vector_ = *s.position;
            }
            // Stores the old pressed_ before the next line overwrites it; StepPassThrough needs
            // both to notice a press or release.
            pending.push_back({action.get(), s.actuated, action->pressed_, changed});
            action->pressed_ = s.actuated;
        }
    }
}

// Sets the phase first, so callbacks see it on the action, then reports whether the action is
// still enabled. On false the caller must leave the phase alone, because Disable has already
// settled it.
bool InputActionAsset::Raise(InputAction& a, InputActionPhase phase, double time) {
    if (!a.enabled_) {
        return false;
    }
    a.phase_ = phase;
    const InputActionContext context{&a, phase, a.startTime_, time};
    switch (phase) {
        case InputActionPhase::Started:
            a.started.Raise(context);
            break;
        case InputActionPhase::Performed:
            a.performed.Raise(context);
            break;
        default:
            a.canceled.Raise(context);
            break;
    }
    return a.enabled_;
}

// Every change performs; there is no start or cancel.
void InputActionAsset::StepPassThrough(const Pending& p, double time) {
    InputAction& a = *p.action;
    // A press, a release and a move each perform once; a control held still does nothing. Start
    // time and event time are equal here, as each event stands alone.
    if (p.actuated != p.wasActuated || p.changed) {
        a.startTime_ = time;
        if (Raise(a, InputActionPhase::Performed, time) && !p.actuated) {
            a.phase_ = InputActionPhase::Waiting;
        }
    }
}

void InputActionAsset::Step(const Pending& p, double time) {
    InputAction& a = *p.action;
    if (!a.enabled_) {
        return;  // switched off by an earlier callback this frame
    }
    if (a.type_ == InputActionType::PassThrough) {
        StepPassThrough(p, time);
        return;
    }
    auto raise = [&](InputActionPhase phase) { return Raise(a, phase, time); };

    // Judged by phase and not by the previous sample, so a control already held when the action is
    // enabled starts it at the next Step.
    const bool inProgress =
        a.phase_ == InputActionPhase::Started || a.phase_ == InputActionPhase::Performed;
    const bool hold = a.holdDuration_ >= 0.0;
    if (!p.actuated) {
        // Letting go before the hold is complete gives started and then canceled, with no
        // performed between them.
        if (inProgress && raise(InputActionPhase::Canceled)) {
            a.phase_ = InputActionPhase::Waiting;
        }
        return;
    }
    if (!inProgress) {
        a.startTime_ = time;
        a.performedThisPress_ = false;
        if (!raise(InputActionPhase::Started)) {
            return;
        }
        // Without a hold, started and performed come in the same frame, and the phase stays
        // Performed until release.
        if (!hold) {
            a.performedThisPress_ = true;
            raise(InputActionPhase::Performed);
            return;
        }
    } else if (!hold && a.type_ == InputActionType::Value && p.changed) {
        raise(InputActionPhase::Performed);
        return;
    }
    // The clock sums float steps: a hair of slack keeps a whole-second hold on its frame.
    constexpr double kSlack = 1e-6;
    // With a hold of 0.4 started at 2.0, a frame at 2.39 does nothing and one at 2.4 performs. The
    // flag then blocks further performs until the next press. A hold of 0 performs in the frame it
    // starts.
    if (hold && !a.performedThisPress_ && time - a.startTime_ + kSlack >= a.holdDuration_) {
        a.performedThisPress_ = true;
        raise(InputActionPhase::Performed);
    }
}

}  // namespace engine
