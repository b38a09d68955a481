#pragma once

#include "engine/Event.h"
#include "engine/UI.h"

// Relays the on-screen joystick's deflection to the joystick steering.
class JoystickInputManager : public engine::OnScreenControlsHandler {
public:
    engine::Event<engine::Vec2> joystickMovement;

    void FollowerJoystickMovement(engine::Vec2 movement) override {
        joystickMovement.Raise(movement);
    }
    // Swipes reach the game through the touch action set only.
    void SwipeMovement(engine::Vec2) override {}
};
