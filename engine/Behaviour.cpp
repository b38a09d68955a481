/*
 * Connects a component to its object, its world and the world's scheduler. Enabling goes through
 * the world, which can then run the matching steps, while routines and delayed calls are started
 * under this behaviour as owner, so they can be stopped together or by name.
 */
#include "engine/Behaviour.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include <fmt/format.h>

#include "engine/Console.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

void ReportStepFailure(const Behaviour& behaviour, const char* step, const std::exception& error) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(behaviour).name(), nullptr, nullptr, &status);
    const std::string type = status == 0 ? demangled : typeid(behaviour).name();
    // __cxa_demangle returns malloc'ed memory, so it needs free, after the name has been copied;
    // on failure the pointer is null, which free accepts.
    std::free(demangled);
    behaviour.world().CountStepFailure();
    Console::Error(fmt::format("{}.{} on \"{}\" failed: {}", type, step, behaviour.object().Path(),
                               error.what()));
}

World& Behaviour::world() const {
    return object_->world();
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_->activeInHierarchy();
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    // Before Awake, or on an inactive object, only the flag changes and the world is not told.
    if (!awoken_ || !object_->activeInHierarchy()) {
        return;
    }
    if (enabled) {
        world().Enable(*this);
    } else {
        world().Disable(*this);
    }
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (destroyed_ || !object_->activeInHierarchy()) {
        return {};  // an inactive object runs no routines
    }
    return world().scheduler().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    if (handle) {
        world().scheduler().Stop(handle);
    }
}

void Behaviour::StopAllRoutines() {
    world().scheduler().StopAll(*this);
}

bool Behaviour::IsRunning(RoutineHandle handle) const {
    return handle && world().scheduler().IsRunning(handle);
}

namespace {
// The parameters are taken by value so that the coroutine's frame owns the callable across the
// wait; a reference could dangle by then.
Routine CallAfter(float delay, std::function<void()> call) {
    co_await seconds(delay);
    call();
}
}  // namespace

void Behaviour::Invoke(std::string name, float delay, std::function<void()> call) {
    if (destroyed_ || !object_->activeInHierarchy()) {
        return;
    }
    world().scheduler().Start(*this, CallAfter(delay, std::move(call)), std::move(name));
}

void Behaviour::CancelInvoke(std::string_view name) {
    world().scheduler().StopNamed(*this, name);
}

bool Behaviour::IsInvoking(std::string_view name) const {
    return world().scheduler().IsRunningNamed(*this, name);
}

}  // namespace engine
