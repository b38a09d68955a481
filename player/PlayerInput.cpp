/*
 * Builds the touch action set from its document and ties one handler object to its three actions.
 * The constructor looks the map and actions up once and keeps plain pointers to them, which the
 * header's accessors then use. SetCallbacks swaps handlers through the stored tokens, so a new set
 * replaces the old one instead of adding to it.
 */
#include "player/PlayerInput.h"

#include "engine/Content.h"
#include "engine/World.h"

PlayerInput::PlayerInput(engine::World& world) {
    m_PlayerSchemeIndex = -1;
    asset_ = engine::InputActionAsset::FromJson(world.content().ReadText(kDocument), world);
    // True makes a missing name throw here, so the accessors can dereference these pointers
    // without a check.
    m_PlayerMovement = asset_->FindActionMap("PlayerMovement", true);
    m_PlayerMovement_MoveLeft = m_PlayerMovement->FindAction("MoveLeft", true);
    m_PlayerMovement_PrimaryFingerPosition =
        m_PlayerMovement->FindAction("PrimaryFingerPosition", true);
    m_PlayerMovement_PrimaryTouchContact =
        m_PlayerMovement->FindAction("PrimaryTouchContact", true);
}

PlayerInput::~PlayerInput() = default;

const engine::InputControlScheme& PlayerInput::PlayerScheme() {
    if (m_PlayerSchemeIndex == -1) {
        m_PlayerSchemeIndex = asset_->FindControlSchemeIndex("Player");
    }
    return asset_->controlSchemes().at(static_cast<size_t>(m_PlayerSchemeIndex));
}

void PlayerInput::PlayerMovementActions::SetCallbacks(IPlayerMovementActions* instance) const {
    PlayerInput& w = *m_Wrapper;
    engine::InputAction* actions[3] = {w.m_PlayerMovement_MoveLeft,
                                       w.m_PlayerMovement_PrimaryFingerPosition,
                                       w.m_PlayerMovement_PrimaryTouchContact};
    if (w.m_PlayerMovementActionsCallbackInterface) {
        for (int a = 0; a < 3; ++a) {
            // Slots run by action, then phase: action 2 uses 6, 7 and 8. The old tokens must be
            // used before the loop below overwrites them.
            actions[a]->started.Unsubscribe(w.callbackTokens_[a * 3]);
            actions[a]->performed.Unsubscribe(w.callbackTokens_[a * 3 + 1]);
            actions[a]->canceled.Unsubscribe(w.callbackTokens_[a * 3 + 2]);
        }
    }
    w.m_PlayerMovementActionsCallbackInterface = instance;
    if (!instance) {
        return;
    }
    using Handler = void (IPlayerMovementActions::*)(const engine::InputActionContext&);
    const Handler handlers[3] = {&IPlayerMovementActions::OnMoveLeft,
                                 &IPlayerMovementActions::OnPrimaryFingerPosition,
                                 &IPlayerMovementActions::OnPrimaryTouchContact};
    for (int a = 0; a < 3; ++a) {
        // h is copied because handlers is gone after the call, while instance stays a bare
        // pointer: it must live until SetCallbacks replaces or clears it.
        auto call = [instance, h = handlers[a]](const engine::InputActionContext& c) {
            (instance->*h)(c);
        };
        w.callbackTokens_[a * 3] = actions[a]->started.Subscribe(call);
        w.callbackTokens_[a * 3 + 1] = actions[a]->performed.Subscribe(call);
        w.callbackTokens_[a * 3 + 2] = actions[a]->canceled.Subscribe(call);
    }
}
