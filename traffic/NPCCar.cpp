#include "traffic/NPCCar.h"

#include "audio/SoundManager.h"
#include "core/SceneObjectExtension.h"
#include "engine/Content.h"
#include "engine/World.h"

using Global::SceneObjectExtension::FindDeepChild;

void NPCCar::Awake() {
    SetWheels();
    tweenAnimator = object().Get<engine::TweenAnimator>();
}

void NPCCar::SetWheels() {
    frontLeftWheel = FindDeepChild(object(), "Wheel_FL");
    frontRightWheel = FindDeepChild(object(), "Wheel_FR");
    rearLeftWheel = FindDeepChild(object(), "Wheel_RL");
    rearRightWheel = FindDeepChild(object(), "Wheel_RR");
}

namespace {

// Every car turns its wheels by the same angle in a frame, so the rotation is worked out once.
const engine::Quat& WheelTurn(float degrees) {
    static float last = 0.0f;
    static engine::Quat turn = engine::IdentityRotation();
    if (degrees != last) {
        last = degrees;
        turn = engine::EulerDegrees({degrees, 0.0f, 0.0f});
    }
    return turn;
}

}  // namespace

void NPCCar::MoveForward(float speed) {
    object().MoveBackZ(speed * world().time().deltaTime);
}

void NPCCar::MoveForward(float speed, float angleSpeed) {
    const float dt = world().time().deltaTime;
    Scroll(speed * dt, angleSpeed * dt);
}

void NPCCar::TurnWheels(float degrees) {
    const engine::Quat& turn = WheelTurn(degrees);
    for (const engine::ObjectRef* wheel :
         {&frontLeftWheel, &frontRightWheel, &rearLeftWheel, &rearRightWheel}) {
        if (*wheel) {
            (*wheel)->SetLocalRotation((*wheel)->localRotation() * turn);
        }
    }
}

void NPCCar::OnTriggerEnter(engine::BoxCollider& other) {
    if (other.object().CompareTag("CarTrigger")) {
        offTheRoad.Raise(this);
        return;
    }
    if (other.object().CompareTag("Projectile")) {
        isBlowingUp_ = true;
        if (SoundManager* sound = SoundManager::Instance()) {
            sound->PlaySound(Sound::sound_4_mixkit_explosion_and_glass_debris_1701);
        }
        blownUp.Raise(this);
        offTheRoad.Raise(this);
    }
}

void NPCCar::AnimateCollision() {
    if (tweenAnimator) {
        tweenAnimator->PlayAll();
        tweenAnimator->RestartAll();
    }
}

void NPCCar::HighLight() {
    if (highlighted_) {
        return;
    }
    highlighted_ = true;
    // The marker switched off last time comes back on: a pooled car is highlighted and switched
    // off again and again over a run, and a new marker each time would pile up under it.
    if (highlight_) {
        highlight_->SetActive(true);
        return;
    }
    const engine::Template& marker = world().content().GetTemplate("Prefabs/FX/Highlight");
    highlight_ = world().Instantiate(marker, &object());
}

void NPCCar::HighlightOff() {
    if (!highlighted_) {
        return;
    }
    highlighted_ = false;
    if (highlight_) {
        highlight_->SetActive(false);
    }
}
