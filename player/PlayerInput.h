/*
 * Wraps one input action asset, which it owns, and offers its map and actions by name in code.
 * PlayerMovement() returns a small view that reaches back into its PlayerInput, so a view must not
 * outlive it. The cached map and action pointers lead into the asset and are of no use after
 * Dispose. A caller installs handlers through the view's SetCallbacks, and Enable and Disable work
 * on the view's map or on the whole asset.
 */
#pragma once

#include <memory>
#include <string_view>

#include "engine/InputActions.h"

namespace engine {
class World;
}

// The touch action set of the game: one map "PlayerMovement" with the primary finger's position,
// its contact (a hold of one second) and a move-left button, built from the document in
// PlayerInput.cpp.
class PlayerInput {
public:
    // Handlers of the map's three actions, installed with SetCallbacks.
    class IPlayerMovementActions {
    public:
        virtual ~IPlayerMovementActions() = default;
        // Each handler is subscribed to the started, performed and canceled phases alike, so it
        // must tell them apart from the context.
        virtual void OnMoveLeft(const engine::InputActionContext& context) = 0;
        virtual void OnPrimaryFingerPosition(const engine::InputActionContext& context) = 0;
        virtual void OnPrimaryTouchContact(const engine::InputActionContext& context) = 0;
    };

    struct PlayerMovementActions {
        PlayerInput* m_Wrapper;
        engine::InputAction& MoveLeft() const { return *m_Wrapper->m_PlayerMovement_MoveLeft; }
        engine::InputAction& PrimaryFingerPosition() const {
            return *m_Wrapper->m_PlayerMovement_PrimaryFingerPosition;
        }
        engine::InputAction& PrimaryTouchContact() const {
            return *m_Wrapper->m_PlayerMovement_PrimaryTouchContact;
        }
        engine::InputActionMap& Get() const { return *m_Wrapper->m_PlayerMovement; }
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool enabled() const { return Get().enabled(); }
        operator engine::InputActionMap&() const { return Get(); }
        void SetCallbacks(IPlayerMovementActions* instance) const;
    };

    // The action set's document in the content folder.
    static constexpr std::string_view kDocument = "Input/PlayerInput.json";

    explicit PlayerInput(engine::World& world);
    ~PlayerInput();
    // Views point back at this object and the tokens belong to its subscriptions, so it must stay
    // in one place; deleting the copies suppresses moves as well.
    PlayerInput(const PlayerInput&) = delete;
    PlayerInput& operator=(const PlayerInput&) = delete;

    engine::InputActionAsset& asset() const { return *asset_; }
    // Comes last: Enable, Disable, asset() and FindAction dereference asset_ unchecked.
    void Dispose() { asset_.reset(); }
    void Enable() { asset_->Enable(); }
    void Disable() { asset_->Disable(); }
    engine::InputAction* FindAction(std::string_view actionNameOrId,
                                    bool throwIfNotFound = false) const {
        return asset_->FindAction(actionNameOrId, throwIfNotFound);
    }
    PlayerMovementActions PlayerMovement() { return PlayerMovementActions{this}; }
    const engine::InputControlScheme& PlayerScheme();

private:
    std::unique_ptr<engine::InputActionAsset> asset_;
    engine::InputActionMap* m_PlayerMovement = nullptr;
    IPlayerMovementActions* m_PlayerMovementActionsCallbackInterface = nullptr;
    engine::InputAction* m_PlayerMovement_MoveLeft = nullptr;
    engine::InputAction* m_PlayerMovement_PrimaryFingerPosition = nullptr;
    engine::InputAction* m_PlayerMovement_PrimaryTouchContact = nullptr;
    int m_PlayerSchemeIndex = -1;
    // Three phases for each of three actions; meaningful only while a handler object is installed.
    engine::Event<const engine::InputActionContext&>::Token callbackTokens_[9] = {};
};
