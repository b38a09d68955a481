#include "player/PlayerInput.h"

#include "engine/World.h"

std::string_view PlayerInput::Document() {
    return R"json({
    "name": "PlayerInput",
    "maps": [
        {
            "name": "PlayerMovement",
            "id": "b3d5846c-e291-475e-b9ed-d6e384f26421",
            "actions": [
                {
                    "name": "MoveLeft",
                    "type": "Button",
                    "id": "b5a73169-9bfb-4543-b015-15d6f8891238",
                    "expectedControlType": "Button",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": false
                },
                {
                    "name": "PrimaryFingerPosition",
                    "type": "Value",
                    "id": "711b804b-e57f-40b6-84b7-194fd952e957",
                    "expectedControlType": "Vector2",
                    "processors": "",
                    "interactions": "",
                    "initialStateCheck": true
                },
                {
                    "name": "PrimaryTouchContact",
                    "type": "Button",
                    "id": "dbb31ae8-7647-4a69-855d-447ba675affb",
                    "expectedControlType": "Button",
                    "processors": "",
                    "interactions": "Hold(duration=1)",
                    "initialStateCheck": false
                }
            ],
            "bindings": [
                {
                    "name": "",
                    "id": "4cd085e8-f504-4c03-a9ad-51d7e126769d",
                    "path": "<Keyboard>/leftArrow",
                    "interactions": "",
                    "processors": "",
                    "groups": "Player",
                    "action": "MoveLeft",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "310c190d-6a5f-4d1f-8b1e-0e262782f4a7",
                    "path": "<Touchscreen>/Press",
                    "interactions": "",
                    "processors": "",
                    "groups": "Player",
                    "action": "MoveLeft",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "a8f46edd-1cc9-4391-bad5-cf55f31782c5",
                    "path": "<Touchscreen>/touch0/position",
                    "interactions": "",
                    "processors": "",
                    "groups": "Player",
                    "action": "PrimaryFingerPosition",
                    "isComposite": false,
                    "isPartOfComposite": false
                },
                {
                    "name": "",
                    "id": "c2d8f628-8b51-4fd6-bf74-8856e42ac1cd",
                    "path": "<Touchscreen>/touch0/press",
                    "interactions": "",
                    "processors": "",
                    "groups": "Player",
                    "action": "PrimaryTouchContact",
                    "isComposite": false,
                    "isPartOfComposite": false
                }
            ]
        }
    ],
    "controlSchemes": [
        {
            "name": "Player",
            "bindingGroup": "Player",
            "devices": []
        }
    ]
})json";
}

PlayerInput::PlayerInput(engine::World& world) {
    m_PlayerSchemeIndex = -1;
    asset_ = engine::InputActionAsset::FromJson(Document(), world);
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
        auto call = [instance, h = handlers[a]](const engine::InputActionContext& c) {
            (instance->*h)(c);
        };
        w.callbackTokens_[a * 3] = actions[a]->started.Subscribe(call);
        w.callbackTokens_[a * 3 + 1] = actions[a]->performed.Subscribe(call);
        w.callbackTokens_[a * 3 + 2] = actions[a]->canceled.Subscribe(call);
    }
}
