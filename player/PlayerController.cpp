/*
 * Finds the car's scene objects, binds the chosen input method and runs the car's frame work.
 * AwakeInstance reads the stored method, Start looks up the rest of the scene and then attaches
 * that method, and a later switch in the settings goes through the same SetupInputMethod. Swipe
 * and joystick steer through events, while tilt is polled in Update. OnDisable withdraws the swipe
 * and settings handlers.
 */
#include "player/PlayerController.h"

#include "core/Log.h"
#include "core/SceneObjectExtension.h"
#include "engine/Preferences.h"
#include "engine/World.h"
#include "player/JoystickInputManager.h"
#include "player/TouchscreenInputManager.h"
#include "run/GameManager.h"
#include "shell/GameSettings.h"
#include "weapons/Weapon.h"

using Global::SceneObjectExtension::FindDeepChild;

void PlayerController::AwakeInstance() {
    if (engine::Object* volume = world().Find("Post-process Volume")) {
        postProcessVolume = volume->Get<engine::FeedbackPlayer>();
    }
    safeAura = object().Find("SafeAura");
    FindFeel();
    tweenAnimator = object().Get<engine::TweenAnimator>();
    inputMethod = StoredInputMethod(world().preferences());
}

void PlayerController::Start() {
    interactable = true;
    centralTarget = world().Find("Central Target");
    gameManager = GameManager::Instance();
    uICamera = world().Find("UICamera");
    SetWheels();
    hasControl = true;
    if (GameSettings* settings = GameSettings::Instance()) {
        settings->SwitchInput.Subscribe<&PlayerController::OnSwitchInput>(this);
    }
    StartRoutine(SafeAuraRoutine());
    SetupInputMethod();
}

void PlayerController::OnDisable() {
    DetachSwipeEvents();
    if (GameSettings* settings = GameSettings::Instance()) {
        settings->SwitchInput.Unsubscribe<&PlayerController::OnSwitchInput>(this);
    }
}

void PlayerController::OnSwitchInput(int method) {
    inputMethod = static_cast<InputMethod>(method);
    SetupInputMethod();
}

// Each case also takes down the other event-driven steering, so a switch leaves one method in
// charge. Tilt needs no binding, since Update tests inputMethod before it steers by it.
void PlayerController::SetupInputMethod() {
    switch (inputMethod) {
        case InputMethod::Swipe:
            AttachSwipeEvents();
            DeActivateJoystick();
            break;
        case InputMethod::Accelerometer:
            DetachSwipeEvents();
            DeActivateJoystick();
            // Only the log depends on the sensor; without one, ReadTilt falls back to the keys and
            // the stick.
            if (world().input().acceleration()) {
                Global::Log::MyLog("Accelerometer is enabled");
            }
            break;
        case InputMethod::Joystick:
            DetachSwipeEvents();
            if (joystick) {
                joystick->SetActive(true);
            }
            if (auto* relay = object().Get<JoystickInputManager>()) {
                relay->joystickMovement.Subscribe<&PlayerController::OnJoystickInput>(this);
            }
            break;
    }
}

void PlayerController::DeActivateJoystick() {
    if (auto* relay = object().Get<JoystickInputManager>()) {
        relay->joystickMovement.Clear();
    }
    if (joystick) {
        joystick->SetActive(false);
    }
}

void PlayerController::AttachSwipeEvents() {
    // The flag keeps a repeated set-up from subscribing the same two handlers again.
    if (!inputManager || swipeEventsAttached) {
        return;
    }
    inputManager->OnStartTouch.Subscribe<&PlayerController::SwipeStart>(this);
    inputManager->OnEndTouch.Subscribe<&PlayerController::SwipeEnd>(this);
    swipeEventsAttached = true;
}

void PlayerController::DetachSwipeEvents() {
    if (!inputManager) {
        return;
    }
    inputManager->OnStartTouch.Unsubscribe<&PlayerController::SwipeStart>(this);
    inputManager->OnEndTouch.Unsubscribe<&PlayerController::SwipeEnd>(this);
    swipeEventsAttached = false;
    // Its end handler is gone: a swipe under way would otherwise steer on after the lift.
    if (IsRunning(swipeRoutine)) {
        StopRoutine(swipeRoutine);
        isMoving = false;
        TurnWheelReset();
    }
}

void PlayerController::SetWheels() {
    frontLeftWheel = FindDeepChild(object(), "Wheel_FL");
    frontRightWheel = FindDeepChild(object(), "Wheel_FR");
    rearLeftWheel = FindDeepChild(object(), "Wheel_RL");
    rearRightWheel = FindDeepChild(object(), "Wheel_RR");
}

// A true result also proves gameManager is set; Update and OnJoystickInput dereference it on that
// strength without a check of their own.
bool PlayerController::RunIsOn() const {
    return gameManager && gameManager->CurrentGameState() == GameState::On;
}

void PlayerController::Update() {
    // Comes before the run check, so it also happens on frames when the run is not on.
    ForgetPassedRecoil();
    if (!RunIsOn()) {
        return;
    }
    if (world().input().GetKeyDown(engine::Key::U)) {
        Fire();
    }
    if (hasControl && inputMethod == InputMethod::Accelerometer) {
        SteerByTilt();
    }
    // Between swipes the car eases back to face the central target; a swipe under way sets
    // isMoving and does its own turning.
    if (!isMoving && inputMethod == InputMethod::Swipe && centralTarget) {
        rotateTowards = centralTarget->position() - object().position();
        // A target at the car's own position has no direction, and normalising a zero vector would
        // give NaN.
        if (glm::length(rotateTowards) > 1e-6f) {
            const engine::Quat facing =
                glm::quatLookAtLH(glm::normalize(rotateTowards), engine::Vec3(0, 1, 0));
            // At 60 frames a second t is 12 / 60 = 0.2, a fifth of the remaining turn; frames
            // longer than a twelfth of a second stop at 1 instead of overshooting.
            const float t = std::clamp(world().time().deltaTime * 12.0f, 0.0f, 1.0f);
            object().SetRotation(glm::slerp(object().rotation(), facing, t));
        }
    }
    RotateWheels(gameManager->Speed() * 200.0f);
    if (skidding) {
        StepSkid();
    }
}

void PlayerController::Fire() {
    if (!currentWeapon) {
        return;
    }
    if (auto* weapon = currentWeapon->Get<Weapon>()) {
        weapon->Fire(projectileMount.get());
    }
}
