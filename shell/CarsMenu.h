#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Ref.h"

// The car showcase: one model at a time, paged by its buttons, which step aside while the
// player presses on the scene to look at the car.
class CarsMenu : public engine::Behaviour {
public:
    // Scene values.
    engine::ObjectRef Buttons;
    std::vector<engine::ObjectRef> Cars;
    int currentCar = 0;

    void NextCar();
    void PreviousCar();

    void Start() override;
    void Update() override;

private:
    void Show(int index, bool shown);
    bool PressBegan() const;
};
