/*
 * Pages through a list of car objects by switching the current one off and its neighbour on,
 * wrapping at both ends. Separately, each Update looks at mouse and touch input to hide the
 * buttons when a press begins on the scene and bring them back after the release.
 */
#include "shell/CarsMenu.h"

#include "engine/Input.h"
#include "engine/UI.h"
#include "engine/World.h"

void CarsMenu::Start() {
    Show(0, true);
}

void CarsMenu::Show(int index, bool shown) {
    // An index out of range or an empty slot is passed over.
    if (index >= 0 && index < static_cast<int>(Cars.size()) && Cars[index]) {
        Cars[index]->SetActive(shown);
    }
}

void CarsMenu::NextCar() {
    if (Cars.empty()) {
        return;
    }
    Show(currentCar, false);
    currentCar += 1;
    // With three cars, stepping on from 2 gives 3, which is past the last index and becomes 0.
    if (currentCar > static_cast<int>(Cars.size()) - 1) {
        currentCar = 0;
    }
    Show(currentCar, true);
}

void CarsMenu::PreviousCar() {
    if (Cars.empty()) {
        return;
    }
    Show(currentCar, false);
    currentCar -= 1;
    if (currentCar < 0) {
        currentCar = static_cast<int>(Cars.size()) - 1;
    }
    Show(currentCar, true);
}

bool CarsMenu::PressBegan() const {
    const engine::Input& input = world().input();
    // A press over a widget does not count; otherwise pressing a paging button would hide the
    // buttons.
    if (input.GetMouseButtonDown(0) &&
        !engine::IsPointerOverWidget(world(), input.mousePosition())) {
        return true;
    }
    if (input.touchCount() == 0) {
        return false;
    }
    const engine::Touch& first = input.touches().front();
    return first.phase == engine::TouchPhase::Began &&
           !engine::IsPointerOverWidget(world(), first.position);
}

void CarsMenu::Update() {
    if (!Buttons) {
        return;
    }
    const engine::Input& input = world().input();
    if (PressBegan()) {
        Buttons->SetActive(false);
    } else if (input.touchCount() == 0 && !input.GetMouseButton(0)) {
        Buttons->SetActive(true);
    }
}
