#pragma once

#include "engine/Behaviour.h"

class CarsGenerator : public engine::Behaviour {
public:
    // The field's scroll speed now, shared by the whole class.
    static float CurrentSpeed() { return currentSpeed; }

private:
    static inline float currentSpeed = 0.0f;
};
