#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Feedback.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "player/InputMethod.h"

class GameManager;
class RoadObject;
class TouchscreenInputManager;
class WeaponBox;

// The player's car. It holds its place on the road and only steers sideways: by swipe, joystick
// or tilt. Set-up and driving are in PlayerController.cpp and PlayerSteering.cpp, contacts in
// PlayerContacts.cpp, timed effects in PlayerEffects.cpp.
class PlayerController : public Singleton<PlayerController> {
public:
    // Scene values.
    // The outermost traffic lanes, which the generator lays its grid between: the car steers no
    // further out than they lie, so the road's edge is no lane without traffic.
    engine::ObjectRef leftSphere;
    engine::ObjectRef rightSphere;
    engine::Ref<TouchscreenInputManager> inputManager;
    engine::ObjectRef weaponSocket;
    float swipeMovementSpeed = 0.08f;
    float rotationSpeed = 0.5f;
    float joystickMovementSpeed = 8.0f;
    float joystickRotationSpeed = 8.0f;
    float skidMultiplier = 1.0f;
    float skidTerm = 0.0f;
    float collisionMovementSpeed = 0.001f;  // never read
    engine::ObjectRef projectileMount;
    engine::ObjectRef destructionEffect01;
    engine::ObjectRef destructionEffect02;
    engine::ObjectRef destructionEffect03;
    engine::ObjectRef confetiRain;
    engine::ObjectRef joystick;

    engine::Event<int> OnCarCollision;

    // Read access.
    InputMethod inputMethodNow() const { return inputMethod; }
    bool HasControl() const { return hasControl; }
    bool IsMoving() const { return isMoving; }
    bool Interactable() const { return interactable; }
    bool Skidding() const { return skidding; }
    engine::Object* CurrentWeapon() const { return currentWeapon.get(); }
    // The share of a running slow-time perk still to come (1 at its start); 0 with none.
    float SlowTimeLeft() const;
    engine::Object* FrontLeftWheel() const { return frontLeftWheel.get(); }
    // How far the car may steer: the outermost lanes' x, or the default ±13 without them.
    float ReachLeft() const;
    float ReachRight() const;

    // Driving.
    void SetupInputMethod();
    void DeActivateJoystick();
    void AttachSwipeEvents();
    void DetachSwipeEvents();
    void OnSwitchInput(int method);
    void SwipeStart(engine::Vec2 position, float time);
    void SwipeEnd(engine::Vec2 position, float time);
    void OnJoystickInput(engine::Vec2 movement);
    void SetWheels();
    void Fire();

    // Called by the run.
    void FreezeControl(float freezeTime);
    void ShowSafeAura();
    void AnimateVictory(std::function<void()> callback);
    void Upgrade();
    void Injure();
    void Heal();
    void ManageDestructions();
    // After a continue: the controls answer at once, and the start's safe aura shows again.
    void ResumeAfterContinue();

    // How events feel (PlayerFeel.cpp).
    void CelebrateMerge();
    void AnnouncePickUp(const std::string& what, const engine::Color& colour);
    void FeelCrash();
    void FeelWin();

    void AwakeInstance() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::BoxCollider& other) override;

    // Timed routines.
    engine::Routine MovePlayer(engine::Vec2 startPosition);
    engine::Routine StabilizeByStopMoving();
    engine::Routine Skidding(float duration);
    engine::Routine SpikeCollision(float otherX);
    engine::Routine SideCollisionRoutine(engine::Vec3 colliderPosition, float time);
    engine::Routine FreezeTimeRoutine(float duration);
    engine::Routine FreezeControlRoutine(float freezeTime);
    engine::Routine SafeAuraRoutine();
    engine::Routine VictoryRoutine(std::function<void()> callback);
    // A label over the car that pops up, with its pose at rest and a count of its pop-ups.
    struct PopUpLabel {
        engine::ObjectRef label;
        engine::Vec3 rest{0.0f};
        float height = 1.0f;
        int shown = 0;
    };
    engine::Routine PopUp(PopUpLabel* popUp, std::string text, engine::Color colour);
    engine::Routine ShowFor(engine::ObjectRef effect, float seconds);

private:
    // Steering.
    void RotatePlayer(engine::Vec2 delta);
    void RotatePlayerByJoystick(engine::Vec2 delta);
    void TurnWheels(const engine::Quat& steer);
    void TurnWheelReset();
    void RotateWheels(float speed);
    void StepSkid();
    void SteerByTilt();
    float ReadTilt() const;
    float StandInTilt() const;
    void ClampToRoad();
    engine::Vec2 FingerPosition() const;
    bool RunIsOn() const;

    // Contacts and effects.
    void CollisionHandler(engine::BoxCollider* other, float deltaX, float deltaZ);
    void RoadObjectInflenceHandler(RoadObject* roadObject, engine::BoxCollider& other);
    void FreezeTime(float duration);
    void EquipWeapon(WeaponBox& weaponBox);
    void OnUpgradeAnimation();
    void OnCollisionAnimation();
    void FaceCentralTarget();
    void FindFeel();
    void Buzz(int milliseconds);

    engine::Vec3 rotateTowards{0.0f};
    engine::ObjectRef centralTarget;
    bool isMoving = false;
    engine::RoutineHandle swipeRoutine;
    InputMethod inputMethod = InputMethod::Joystick;
    engine::ObjectRef currentWeapon;
    struct SlowTime {
        double start = 0.0;
        float duration = 0.0f;
    };
    SlowTime slowTime_;
    bool skidding = false;
    float skidArgument = 0.0f;
    engine::Ref<GameManager> gameManager;
    engine::Ref<engine::FeedbackPlayer> postProcessVolume;
    engine::Ref<engine::TweenAnimator> tweenAnimator;
    bool hasControl = true;
    bool wheelsRotatable = true;
    engine::ObjectRef frontLeftWheel;
    engine::ObjectRef frontRightWheel;
    engine::ObjectRef rearLeftWheel;
    engine::ObjectRef rearRightWheel;
    engine::ObjectRef uICamera;
    engine::ObjectRef safeAura;
    bool interactable = false;
    bool swipeEventsAttached = false;
    engine::Ref<engine::FeedbackPlayer> crashFeedback;
    PopUpLabel mergePopUp;
    PopUpLabel pickUpLabel;
    engine::ObjectRef mergeBurst;
    engine::ObjectRef speedLines;
    // What the car has crashed into and not yet left behind. A hit's recoil backs the road away
    // and brings the same cars straight back, and those behind forward; on that return they pass
    // through, or a car walled in among them would lose a life every two seconds.
    struct Crashed {
        engine::ObjectRef object;
        double at = 0.0;
    };
    std::vector<Crashed> crashedInto;
    bool LetThrough(const engine::Object& other);
    void ForgetPassedRecoil();
};
