#pragma once

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Ref.h"
#include "engine/Tween.h"
#include "traffic/CarLevel.h"

// One car of the road traffic. It moves when told, shows a marker when it is of the player's
// level, and asks to leave the road through offTheRoad.
class NPCCar : public engine::Behaviour {
public:
    ::CarLevel carLevel = ::CarLevel::_2;
    bool wheelsRotatable = false;
    engine::Event<NPCCar*> offTheRoad;
    // Each projectile hit, also of a car that came back from the pool (its isBlowingUp stays set).
    engine::Event<NPCCar*> blownUp;

    static inline engine::Vec3 direction{-1.0f, 0.0f, 0.0f};

    ::CarLevel CarLevel() const { return carLevel; }
    bool isBlowingUp() const { return isBlowingUp_; }
    bool highlighted() const { return highlighted_; }
    engine::Object* highlight() const { return highlight_.get(); }

    void MoveForward(float speed);
    void MoveForward(float speed, float angleSpeed);
    // One frame of MoveForward with the frame's time already applied: `distance` towards -z,
    // the wheels turned by `wheelDegrees`. The generator moves the whole field this way.
    void Scroll(float distance, float wheelDegrees) {
        object().MoveBackZ(distance);
        if (wheelsRotatable) {
            TurnWheels(wheelDegrees);
        }
    }
    void AnimateCollision();
    void HighLight();
    void HighlightOff();

    void Awake() override;
    void OnTriggerEnter(engine::BoxCollider& other) override;

private:
    void SetWheels();
    void TurnWheels(float degrees);

    engine::ObjectRef frontLeftWheel;
    engine::ObjectRef frontRightWheel;
    engine::ObjectRef rearLeftWheel;
    engine::ObjectRef rearRightWheel;
    engine::Ref<engine::TweenAnimator> tweenAnimator;
    engine::Vec3 blowUpTargetPos{0.0f};
    bool isBlowingUp_ = false;
    bool highlighted_ = false;
    engine::ObjectRef highlight_;
};
