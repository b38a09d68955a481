// The timed effects on the player's car: skid, sparks, the push after a side crash, slow time,
// the control freeze, the safe aura and the victory spin.
#include <algorithm>

#include "audio/SoundManager.h"
#include "engine/World.h"
#include "player/PlayerController.h"

#include <algorithm>
#include "run/GameManager.h"

namespace {

void Play(Sound sound) {
    if (SoundManager* manager = SoundManager::Instance()) {
        manager->PlaySound(sound);
    }
}

}  // namespace

void PlayerController::FreezeControl(float freezeTime) {
    StartRoutine(FreezeControlRoutine(freezeTime));
}

void PlayerController::ShowSafeAura() {
    StartRoutine(SafeAuraRoutine());
}

void PlayerController::ResumeAfterContinue() {
    hasControl = true;
    ShowSafeAura();
}

float PlayerController::SlowTimeLeft() const {
    // A zero duration marks no perk and keeps the division below from dividing by zero. A perk of
    // 5 seconds begun at 10 has 3 left at 12, so the share is 0.6.
    if (slowTime_.duration <= 0.0f) {
        return 0.0f;
    }
    const double left = slowTime_.start + slowTime_.duration - world().time().time;
    return std::clamp(static_cast<float>(left) / slowTime_.duration, 0.0f, 1.0f);
}

void PlayerController::FreezeTime(float duration) {
    StartRoutine(FreezeTimeRoutine(duration));
}

void PlayerController::AnimateVictory(std::function<void()> callback) {
    interactable = false;
    FeelWin();
    StartRoutine(VictoryRoutine(std::move(callback)));
}

// While the flag is set and the run is on, Update calls StepSkid each frame, which swings the
// multiplier that scales joystick steps. Clearing skidArgument at the end lets the next skid begin
// from the same point of the swing.
engine::Routine PlayerController::Skidding(float duration) {
    Play(Sound::sound_5_quillon_1459539763);
    if (tweenAnimator) {
        tweenAnimator->Restart("skid");
    }
    skidding = true;
    co_await engine::seconds(duration);
    skidArgument = 0.0f;
    skidding = false;
    skidMultiplier = 1.0f;
    skidTerm = 0.0f;
}

engine::Routine PlayerController::SpikeCollision(float otherX) {
    skidMultiplier = 0.3f;
    Play(Sound::sound_12_tire_and_sparkles);
    const bool right = otherX >= object().position().x;
    // Held across the wait, so the sparks switched on are the ones switched off, whichever side
    // the contact lies on by then.
    engine::ObjectRef sparkleWheel = object().Find(right ? "SparksR" : "SparksL");
    if (tweenAnimator) {
        tweenAnimator->Restart(right ? "spikeCollisionRight" : "spikeCollisionLeft");
    }
    if (sparkleWheel) {
        sparkleWheel->SetActive(true);
    }
    co_await engine::seconds(5.0f);
    if (sparkleWheel) {
        sparkleWheel->SetActive(false);
    }
    skidMultiplier = 1.0f;
}

engine::Routine PlayerController::SideCollisionRoutine(engine::Vec3 colliderPosition, float time) {
    const float step = time / 100.0f;
    if (!hasControl) {
        co_return;
    }
    const auto* volume = object().Get<engine::BoxCollider>();
    const double width =
        volume ? static_cast<double>(volume->size().x * object().localScale().x) : 0.0;
    const double offset = std::abs(static_cast<double>(colliderPosition.x - object().position().x));
    // A car 2 wide ignores contacts less than 0.8 from its centre; without a collider the width is
    // 0 and no contact is ignored.
    if (width / 2.5 > offset) {
        co_return;  // a contact close to the centre line pushes nothing
    }
    const float dashVal = colliderPosition.x > object().position().x ? -0.3f : 0.3f;
    // The increment accumulates in single precision, as the push's length depends on it.
    float inc = 0.05f;
    for (;;) {
        engine::Vec3 p = object().position();
        p.x += dashVal;
        object().SetPosition(p);
        co_await engine::seconds(step);
        // Tested after the push: inc passes 0.7 on the fourteenth round, so the car moves 14 × 0.3
        // = 4.2 sideways, over fourteen waits of a hundredth of time each.
        if (!(static_cast<double>(inc) < 0.7)) {
            break;
        }
        inc += 0.05f;
    }
}

engine::Routine PlayerController::FreezeTimeRoutine(float duration) {
    Play(Sound::sound_13_timeSlowDown);
    world().time().timeScale = 0.4f;
    slowTime_ = {world().time().time, duration};
    co_await engine::seconds(duration);
    world().time().timeScale = 1.0f;
    slowTime_ = {};
}

engine::Routine PlayerController::FreezeControlRoutine(float freezeTime) {
    hasControl = false;
    // A swipe held through the freeze is not stopped: MovePlayer goes on looping and steers again
    // once the flag returns.
    co_await engine::seconds(freezeTime);
    hasControl = true;
}

engine::Routine PlayerController::SafeAuraRoutine() {
    if (safeAura) {
        safeAura->SetActive(true);
    }
    GameManager* gm = GameManager::Instance();
    co_await engine::seconds(gm ? gm->DamageCooldown() : 2.0f);
    if (safeAura) {
        safeAura->SetActive(false);
    }
}

// Lowers the global speed multiplier from 0.5 to about 0 in ten steps of 0.05 while the car turns
// 10 degrees a step, to 100, over about two seconds; then come the confetti and the callback.
engine::Routine PlayerController::VictoryRoutine(std::function<void()> callback) {
    hasControl = false;
    // Keeps Update's turn towards the central target from working against the spin in swipe mode.
    isMoving = true;
    const float divider = 10.0f;
    if (GameManager* gm = GameManager::Instance()) {
        gm->SetGlobalSpeedMultiplier(0.5f);
    }
    for (int i = 1; i <= static_cast<int>(divider); ++i) {
        if (GameManager* gm = GameManager::Instance()) {
            gm->SetGlobalSpeedMultiplier(gm->GlobalSpeedMultiplier() - 0.5f / divider);
        }
        object().SetLocalRotation(
            engine::EulerDegrees({0.0f, 10.0f * static_cast<float>(i), 0.0f}));
        co_await engine::seconds(0.2f);
    }
    if (confetiRain) {
        confetiRain->SetActive(true);
    }
    if (callback) {
        callback();
    }
}

// Clearing both flags pauses MovePlayer without ending it and lets Update straighten the car in
// swipe mode for a tenth of a second; then the swipe carries on.
engine::Routine PlayerController::StabilizeByStopMoving() {
    isMoving = false;
    hasControl = false;
    co_await engine::seconds(0.1f);
    hasControl = true;
    isMoving = true;
}
