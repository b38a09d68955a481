// How the car's events feel apart: a merge pops its new number up in a burst of the new level's
// colour, a crash flashes the screen's edges red and shakes harder, a pick-up names itself over
// the car, a speed-up streaks the roadside past, and the phone buzzes for each.
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/Shape.h"
#include "engine/World.h"
#include "player/PlayerController.h"
#include "run/GameManager.h"

namespace {

constexpr int kMergeBuzz = 40;  // milliseconds
constexpr int kCrashBuzz = 140;
constexpr int kWinBuzz = 320;
constexpr float kPopUpSeconds = 0.9f;
constexpr float kBurstSeconds = 0.6f;
constexpr float kSpeedLineSeconds = 1.1f;

// The colour a car's model wears: its body's.
engine::Color BodyColour(const engine::Object* model) {
    const engine::Object* body = model ? model->Find("Cube") : nullptr;
    const engine::Shape* shape = body ? body->Get<engine::Shape>() : nullptr;
    return shape ? shape->color : engine::Color{1.0f, 1.0f, 1.0f, 1.0f};
}

void SetColour(engine::Object& effect, const engine::Color& colour) {
    std::vector<engine::Shape*> shapes;
    effect.GetAllInChildren(shapes, true);
    for (engine::Shape* shape : shapes) {
        shape->color = {colour.r, colour.g, colour.b, shape->color.a};
    }
}

void Restart(engine::Object& effect) {
    std::vector<engine::TweenAnimator*> animators;
    effect.GetAllInChildren(animators, true);
    for (engine::TweenAnimator* animator : animators) {
        animator->RestartAll();
    }
}

}  // namespace

void PlayerController::FindFeel() {
    if (engine::Object* crash = world().Find("CrashFeedback")) {
        crashFeedback = crash->Get<engine::FeedbackPlayer>();
    }
    mergePopUp = object().Find("MergePopUp");
    pickUpLabel = object().Find("PickUpLabel");
    mergeBurst = object().Find("MergeBurst");
    speedLines = object().Find("SpeedLines");
}

void PlayerController::Buzz(int milliseconds) {
    engine::Platform::Vibrate(world().preferences(), milliseconds);
}

void PlayerController::CelebrateMerge() {
    const engine::Color colour = BodyColour(object().Find("PlayerCar"));
    const int number = 2 << (gameManager ? gameManager->CurrentLevel() : 0);
    if (postProcessVolume) {
        postProcessVolume->flashColor = {colour.r, colour.g, colour.b,
                                         postProcessVolume->flashColor.a};
        postProcessVolume->PlayFeedbacks();
    }
    if (mergeBurst) {
        SetColour(*mergeBurst, colour);
        StartRoutine(ShowFor(mergeBurst, kBurstSeconds));
    }
    if (mergePopUp) {
        StartRoutine(PopUp(mergePopUp, std::to_string(number), colour));
    }
    if (speedLines) {
        StartRoutine(ShowFor(speedLines, kSpeedLineSeconds));
    }
    Buzz(kMergeBuzz);
}

void PlayerController::AnnouncePickUp(const std::string& what, const engine::Color& colour) {
    if (pickUpLabel) {
        StartRoutine(PopUp(pickUpLabel, what, colour));
    }
}

void PlayerController::FeelCrash() {
    if (crashFeedback) {
        crashFeedback->PlayFeedbacks();
    }
    Buzz(kCrashBuzz);
}

void PlayerController::FeelWin() {
    Buzz(kWinBuzz);
}

// A label that rises over the car and grows, then is gone; on real time, so slow time does not
// keep it hanging.
engine::Routine PlayerController::PopUp(engine::ObjectRef label, std::string text,
                                        engine::Color colour) {
    engine::Label* words = label ? label->Get<engine::Label>() : nullptr;
    if (!words) {
        co_return;
    }
    const engine::Vec3 start = label->localPosition();
    const float height = words->height;
    words->text = text;
    words->color = {colour.r, colour.g, colour.b, 1.0f};
    label->SetActive(true);
    ++popUps;
    const int mine = popUps;
    for (float t = 0.0f; t < kPopUpSeconds; t += world().time().unscaledDeltaTime) {
        const float k = t / kPopUpSeconds;
        label->SetLocalPosition(start + engine::Vec3(0.0f, 1.5f * k, 0.0f));
        words->height = height * (1.0f + 0.8f * k);
        co_await engine::nextFrame();
        if (!label || popUps != mine) {
            co_return;  // a newer pop-up took the label over
        }
    }
    words->height = height;
    label->SetLocalPosition(start);
    label->SetActive(false);
}

engine::Routine PlayerController::ShowFor(engine::ObjectRef effect, float seconds) {
    effect->SetActive(true);
    Restart(*effect);
    for (float t = 0.0f; t < seconds; t += world().time().unscaledDeltaTime) {
        co_await engine::nextFrame();
        if (!effect) {
            co_return;
        }
    }
    effect->SetActive(false);
}
