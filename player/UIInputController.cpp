/*
 * Switches the fire button between a usable and an inert state. Activation subscribes the player's
 * Fire to the click and then allows interaction; deactivation undoes both. A missing button, icon
 * or player skips just its own step.
 */
#include "player/UIInputController.h"

#include "player/PlayerController.h"

void UIInputController::Start() {
    if (fireIcon) {
        fireIcon->color = kInactive;
    }
}

void UIInputController::ActivateFireButton() {
    if (engine::Button* button = FireButton()) {
        if (PlayerController* player = PlayerController::Instance()) {
            button->onClick.Subscribe<&PlayerController::Fire>(player);
        }
        button->interactable = true;
    }
    if (fireIcon) {
        fireIcon->color = kActive;
    }
}

void UIInputController::DesActivateFireButton() {
    engine::Button* button = FireButton();
    if (button) {
        // Drops the earlier Fire subscription, so the next activation does not stack a second one.
        button->RemoveAllListeners();
    }
    if (fireIcon) {
        fireIcon->color = kInactive;
    }
    if (button) {
        button->interactable = false;
    }
}
