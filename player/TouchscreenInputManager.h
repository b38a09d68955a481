#pragma once

#include <memory>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "player/PlayerInput.h"

// Turns the start and the end of the primary touch into game events with the finger's world
// position, and lets the swipe steering read the raw finger position while it lasts. The mouse
// stands in for a finger.
class TouchscreenInputManager : public engine::Behaviour {
public:
    using StartTouch = engine::Event<engine::Vec2, float>;
    using EndTouch = engine::Event<engine::Vec2, float>;

    StartTouch OnStartTouch;
    EndTouch OnEndTouch;

    PlayerInput& controls() const { return *controls_; }
    engine::Vec2 PrimaryPosition() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void StartTouchPrimary(const engine::InputActionContext& context);
    void EndTouchPrimary(const engine::InputActionContext& context);
    engine::Vec2 FingerWorldPosition() const;

    std::unique_ptr<PlayerInput> controls_;
    engine::Ref<engine::Camera> mainCamera;
};
