/*
 * Turns the primary touch contact into start and end events that carry a position and a time.
 * Awake must build the action set first, because enabling, subscribing and reading the position
 * all go through it. Start then subscribes to the contact, and both handlers and PrimaryPosition
 * get their point from FingerWorldPosition.
 */
#include "player/TouchscreenInputManager.h"

#include "engine/World.h"
#include "player/InputUtil.h"

void TouchscreenInputManager::Awake() {
    mainCamera = engine::Camera::Main(world());
    try {
        controls_ = std::make_unique<PlayerInput>(world());
    } catch (...) {
        // Without its action set (a content folder that lacks it) the manager stays switched
        // off; the failed step is reported with the reason.
        SetEnabled(false);
        throw;
    }
}

void TouchscreenInputManager::OnEnable() {
    controls_->Enable();
    world().input().SetTouchSimulation(true);
}

void TouchscreenInputManager::OnDisable() {
    controls_->Disable();
}

void TouchscreenInputManager::Start() {
    engine::InputAction& contact = controls_->PlayerMovement().PrimaryTouchContact();
    // The handlers hold a Ref instead of a bare this and test it on each call, so a contact that
    // outlives the manager does nothing.
    engine::Ref<TouchscreenInputManager> self(this);
    contact.started.Subscribe([self](const engine::InputActionContext& c) {
        if (self) {
            self->StartTouchPrimary(c);
        }
    });
    contact.canceled.Subscribe([self](const engine::InputActionContext& c) {
        if (self) {
            self->EndTouchPrimary(c);
        }
    });
}

engine::Vec2 TouchscreenInputManager::FingerWorldPosition() const {
    const engine::Vec2 screen = controls_->PlayerMovement().PrimaryFingerPosition().ReadVector2();
    // With no main camera the result stays in screen coordinates, so callers get a different unit,
    // not an error.
    if (!mainCamera) {
        return screen;
    }
    const engine::Vec3 w = InputUtil::ScreenToWorld(*mainCamera, screen);
    return {w.x, w.y};
}

void TouchscreenInputManager::StartTouchPrimary(const engine::InputActionContext& context) {
    // Without a listener the position is neither read nor projected.
    if (OnStartTouch.empty()) {
        return;
    }
    OnStartTouch.Raise(FingerWorldPosition(), static_cast<float>(context.startTime));
}

void TouchscreenInputManager::EndTouchPrimary(const engine::InputActionContext& context) {
    if (OnEndTouch.empty()) {
        return;
    }
    // The end event carries the time of the release, while the start event carries the time the
    // contact began, so a listener can subtract the two to get the length of the touch.
    OnEndTouch.Raise(FingerWorldPosition(), static_cast<float>(context.time));
}

engine::Vec2 TouchscreenInputManager::PrimaryPosition() const {
    return FingerWorldPosition();
}
