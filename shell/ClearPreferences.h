#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/UI.h"

// The selection's clear button: after the player confirms, progress, bests and settings are
// forgotten and the selection opens again as on a first launch.
class ClearPreferences : public engine::Behaviour {
public:
    // Scene values.
    engine::Ref<engine::Button> clearButton;
    engine::ObjectRef confirmScreen;
    engine::Ref<engine::Button> confirmButton;
    engine::Ref<engine::Button> cancelButton;

    void AskToConfirm();
    void Confirm();
    void Cancel();

    void Start() override;
};
