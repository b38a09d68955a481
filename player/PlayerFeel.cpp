// How the car's events feel apart: a merge pops its new number up in a burst of the new level's
// colour, a crash flashes the screen's edges red and shakes harder, a pick-up names itself over
// the car, a speed-up streaks the roadside past, and the phone buzzes for each.
#include <string>
#include <utility>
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
    for (auto [popUp, name] :
         {std::pair{&mergePopUp, "MergePopUp"}, std::pair{&pickUpLabel, "PickUpLabel"}}) {
        popUp->label = object().Find(name);
        const engine::Label* words = popUp->label ? popUp->label->Get<engine::Label>() : nullptr;
        if (words) {
            popUp->rest = popUp->label->localPosition();
            popUp->height = words->height;
        }
    }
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
    StartRoutine(PopUp(&mergePopUp, std::to_string(number), colour));
    if (speedLines) {
        StartRoutine(ShowFor(speedLines, kSpeedLineSeconds));
    }
    Buzz(kMergeBuzz);
}

void PlayerController::AnnouncePickUp(const std::string& what, const engine::Color& colour) {
    StartRoutine(PopUp(&pickUpLabel, what, colour));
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

// Rises over the car and grows from its rest pose, then is gone; on real time, so slow time does
// not keep it hanging. A newer pop-up of the same label takes it over.
engine::Routine PlayerController::PopUp(PopUpLabel* popUp, std::string text, engine::Color colour) {
    engine::ObjectRef label = popUp->label;
    engine::Label* words = label ? label->Get<engine::Label>() : nullptr;
    if (!words) {
        co_return;
    }
    words->text = text;
    words->color = {colour.r, colour.g, colour.b, 1.0f};
    label->SetActive(true);
    const int mine = ++popUp->shown;
    for (float t = 0.0f; t < kPopUpSeconds; t += world().time().unscaledDeltaTime) {
        const float k = t / kPopUpSeconds;
        label->SetLocalPosition(popUp->rest + engine::Vec3(0.0f, 1.5f * k, 0.0f));
        words->height = popUp->height * (1.0f + 0.8f * k);
        co_await engine::nextFrame();
        if (!label || popUp->shown != mine) {
            co_return;
        }
    }
    words->height = popUp->height;
    label->SetLocalPosition(popUp->rest);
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
