#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {

class BoxCollider;
class Object;
class World;

// A component of a scene object. The engine calls the steps below; a derived class overrides
// those it needs. A routine started by a behaviour ends when its object is destroyed or
// deactivated. Each starts on a cache line: the base and the first fields of a derived type,
// what a per-frame step mostly reads, share one.
class alignas(64) Behaviour : public Tracked {
public:
    Behaviour() = default;
    ~Behaviour() override = default;

    Object& object() const { return *object_; }
    World& world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an active object.
    bool isActiveAndEnabled() const;

    // Creation step: once, when the object is created or first activated.
    virtual void Awake() {}
    virtual void OnEnable() {}
    // Before the behaviour's first frame.
    virtual void Start() {}
    // The base step marks the behaviour as one without a per-frame step, so the frame loop
    // passes it by from then on.
    virtual void Update() { updates_ = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Another collider entered a trigger volume of this object (or this object's volume
    // entered another's).
    virtual void OnTriggerEnter(BoxCollider& /*other*/) {}

    // Runs the routine at once up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRunning(RoutineHandle handle) const;

    // Calls `call` after `delay` game seconds unless cancelled by name first.
    void Invoke(std::string name, float delay, std::function<void()> call);
    void CancelInvoke(std::string_view name);
    bool IsInvoking(std::string_view name) const;

private:
    friend class Object;
    friend class World;

    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyed_ = false;
    bool updates_ = true;
};

template <typename T>
using BehaviourRef = Ref<T>;

// Logs a step that failed with an exception on the error level, naming the behaviour, its object
// and the step; the game carries on, as it would after any other reported error.
void ReportStepFailure(const Behaviour& behaviour, const char* step, const std::exception& error);

template <typename F>
void RunStep(Behaviour& behaviour, const char* step, F&& run) {
    try {
        run();
    } catch (const std::exception& error) {
        ReportStepFailure(behaviour, step, error);
    }
}

}  // namespace engine
