#pragma once

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/UI.h"

// The fire button: grey and inert without a weapon, red and wired to the car's Fire() with one.
class UIInputController : public engine::Behaviour {
public:
    static constexpr engine::Color kInactive{0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr engine::Color kActive{1.0f, 0.0f, 0.0f, 1.0f};

    engine::ObjectRef fireButton;
    engine::Ref<engine::Image> fireIcon;

    void ActivateFireButton();
    void DesActivateFireButton();

    void Start() override;

private:
    engine::Button* FireButton() const {
        return fireButton ? fireButton->Get<engine::Button>() : nullptr;
    }
};
