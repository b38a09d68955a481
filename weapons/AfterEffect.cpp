/*
 * Runs two separate timers: one destroys the object, the other announces its end through OnContact
 * with no collider.
 */
#include "weapons/AfterEffect.h"

#include <algorithm>

#include "engine/World.h"

void AfterEffect::Start() {
    // An effectDuration of 0.4 still lasts 1 second.
    Invoke("DestroySelf", std::max(effectDuration, 1.0f), [this] { world().Destroy(&object()); });
}

void AfterEffect::DestroyAfter(float delay) {
    StartRoutine(DestroyAfterRoutine(delay));
}

engine::Routine AfterEffect::DestroyAfterRoutine(float delay) {
    co_await engine::seconds(delay);
    OnContact(nullptr);
}
