// Steering by swipe, joystick and tilt, and the wheels.
#include <algorithm>
#include <cmath>

#include "engine/World.h"
#include "player/PlayerController.h"
#include "player/TouchscreenInputManager.h"
#include "run/GameManager.h"

namespace {

constexpr float kDefaultReach = 13.0f;

engine::Quat Yaw(float degrees) {
    return engine::EulerDegrees({0.0f, degrees, 0.0f});
}

}  // namespace

// Both limits need both spheres; with one missing each falls back to the default. Taking the
// smaller x here and the larger in ReachRight keeps the limits in order for std::clamp even if the
// spheres are swapped.
float PlayerController::ReachLeft() const {
    return leftSphere && rightSphere ? std::min(leftSphere->position().x, rightSphere->position().x)
                                     : -kDefaultReach;
}

float PlayerController::ReachRight() const {
    return leftSphere && rightSphere ? std::max(leftSphere->position().x, rightSphere->position().x)
                                     : kDefaultReach;
}

void PlayerController::ClampToRoad() {
    const engine::Vec3 p = object().position();
    // Height and depth are fixed as well, which undoes the upward part of a swipe step and the
    // forward part that a turned car's right axis brings.
    object().SetPosition({std::clamp(p.x, ReachLeft(), ReachRight()), 0.5f, 0.0f});
}

engine::Vec2 PlayerController::FingerPosition() const {
    return inputManager
               ? inputManager->controls().PlayerMovement().PrimaryFingerPosition().ReadVector2()
               : engine::Vec2(0.0f);
}

// Without a sensor (the desktop), the arrow keys, A and D or a gamepad's stick tilt the device.
float PlayerController::ReadTilt() const {
    const engine::Input& input = world().input();
    if (const auto a = input.acceleration()) {
        return a->x;
    }
    return StandInTilt();
}

float PlayerController::StandInTilt() const {
    const engine::Input& input = world().input();
    constexpr float kKeyTilt = 0.5f;
    float tilt = 0.0f;
    if (input.GetKey(engine::Key::Left) || input.GetKey(engine::Key::A)) {
        tilt -= kKeyTilt;
    }
    if (input.GetKey(engine::Key::Right) || input.GetKey(engine::Key::D)) {
        tilt += kKeyTilt;
    }
    // The stick counts only when the keys give nothing, which includes left and right held
    // together.
    if (tilt == 0.0f) {
        tilt = input.GetAxis(engine::GamepadAxis::LeftX) * kKeyTilt;
    }
    return tilt;
}

void PlayerController::SteerByTilt() {
    const float ax = ReadTilt();
    // The sensor moves the car by its reading each frame; the keys and the stick stand in for it
    // by a rate per second (its feel at 60 frames a second), so stopped time stops them too.
    constexpr float kStandInFramesPerSecond = 60.0f;
    const float dx = world().input().acceleration()
                         ? ax
                         : ax * kStandInFramesPerSecond * world().time().deltaTime;
    object().SetPosition(object().position() + object().right() * dx);
    ClampToRoad();
    RotatePlayer({ax, 0.0f});
}

void PlayerController::SwipeStart(engine::Vec2, float) {
    if (!hasControl) {
        return;
    }
    swipeRoutine = StartRoutine(MovePlayer(FingerPosition()));
    isMoving = true;
}

// MovePlayer never leaves its loop by itself once it is steering; it has to be stopped from
// outside, here or in DetachSwipeEvents.
void PlayerController::SwipeEnd(engine::Vec2, float) {
    StopRoutine(swipeRoutine);
    isMoving = false;
    TurnWheelReset();
}

// Steers by the finger's distance from start, not by its movement: a finger held still off start
// keeps the car going. With the finger 100 to the right, d.x is -25, and the default speed moves
// the car 25 × 0.08 = 2 units a second at a multiplier of 1.
engine::Routine PlayerController::MovePlayer(engine::Vec2) {
    if (!RunIsOn()) {
        co_return;
    }
    engine::Vec2 start = FingerPosition();
    engine::Vec2 buffer(0.0f);
    for (;;) {
        if (hasControl) {
            const engine::Vec2 finger = FingerPosition();
            const engine::Vec2 d = (start - finger) * 0.25f;
            // A shrinking offset means the finger has turned back. Moving start to it lets the
            // opposite direction take hold at once, not after the whole way back; this frame still
            // moves by the old d.
            if (std::abs(d.x) < std::abs(buffer.x)) {
                start = finger;
                RotatePlayer(d);
            }
            buffer = d;
            if (d.x * d.x + d.y * d.y >= 1e-10f) {
                const float m = gameManager ? gameManager->GlobalSpeedMultiplier() : 1.0f;
                const engine::Vec2 step = -d * world().time().deltaTime * swipeMovementSpeed * m;
                object().SetPosition(object().position() + object().right() * step.x +
                                     object().up() * step.y);
                RotatePlayer(d);
                ClampToRoad();
            }
        }
        co_await engine::nextFrame();
    }
}

void PlayerController::OnJoystickInput(engine::Vec2 movement) {
    if (!RunIsOn()) {
        return;
    }
    if (hasControl) {
        const float m = gameManager->GlobalSpeedMultiplier();
        // The term is added outside the time factor, so it counts per event rather than per
        // second. With the default values a movement of 1 at 60 frames a second gives 8 / 60 =
        // 0.13.
        const float dx =
            movement.x *
            (world().time().deltaTime * joystickMovementSpeed * m * skidMultiplier + skidTerm);
        object().SetPosition(object().position() + object().right() * dx);
        RotatePlayerByJoystick({dx, 0.0f});
    }
    ClampToRoad();
}

void PlayerController::RotatePlayer(engine::Vec2 delta) {
    // A swipe's delta is start minus finger, so the minus turns the car the way the finger went. A
    // delta of -25 gives 12.5 degrees, cut to 8, and the front wheels get 4.
    const float a = std::clamp(-(delta.x * rotationSpeed), -8.0f, 8.0f);
    const float t = std::clamp(world().time().deltaTime, 0.0f, 1.0f);
    object().SetRotation(glm::slerp(object().rotation(), Yaw(a), t));
    TurnWheels(Yaw(a / 2.0f));
}

void PlayerController::RotatePlayerByJoystick(engine::Vec2 delta) {
    const float a = std::clamp(delta.x * joystickRotationSpeed, -12.0f, 12.0f);
    const float t = std::clamp(world().time().deltaTime * 3.0f, 0.0f, 1.0f);
    object().SetRotation(glm::slerp(object().rotation(), Yaw(a), t));
    TurnWheels(Yaw(a / 2.0f));
}

void PlayerController::TurnWheels(const engine::Quat& steer) {
    for (engine::ObjectRef* wheel : {&frontLeftWheel, &frontRightWheel}) {
        if (!*wheel) {
            continue;
        }
        const engine::Quat from = (*wheel)->localRotation();
        // A quaternion and its negative are the same rotation, hence abs; min keeps rounding from
        // pushing acos out of its domain.
        const float dot = std::min(std::abs(glm::dot(from, steer)), 1.0f);
        const float angle = dot > 0.999999f ? 0.0f : glm::degrees(2.0f * std::acos(dot));
        // Near-equal rotations are set outright, which avoids dividing by zero below. Otherwise a
        // call turns the wheel by at most 10 degrees: from 40 away, t is 0.25.
        if (angle == 0.0f) {
            (*wheel)->SetLocalRotation(steer);
        } else {
            (*wheel)->SetLocalRotation(glm::slerp(from, steer, std::min(1.0f, 10.0f / angle)));
        }
    }
}

void PlayerController::TurnWheelReset() {
    for (engine::ObjectRef* wheel : {&frontLeftWheel, &frontRightWheel}) {
        if (*wheel) {
            (*wheel)->SetLocalRotation(engine::IdentityRotation());
        }
    }
}

void PlayerController::RotateWheels(float speed) {
    if (!wheelsRotatable) {
        return;
    }
    const engine::Quat spin = engine::EulerDegrees({world().time().deltaTime * speed, 0.0f, 0.0f});
    for (engine::ObjectRef* wheel :
         {&frontLeftWheel, &frontRightWheel, &rearLeftWheel, &rearRightWheel}) {
        // Multiplied on the right, the spin turns each wheel about its own axle, on top of any
        // steering.
        if (*wheel) {
            (*wheel)->SetLocalRotation((*wheel)->localRotation() * spin);
        }
    }
}

void PlayerController::StepSkid() {
    // The factor runs from 2.5 at 0 degrees to -0.5 at 180, where joystick steering reverses. It
    // advances a degree per call, so a full swing takes 360 frames.
    skidMultiplier = 1.0f + 1.5f * std::cos(glm::radians(skidArgument));
    skidArgument += 1.0f;
}
