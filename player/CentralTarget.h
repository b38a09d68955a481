#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"

// A point ahead of the player's car that follows its x: straight ahead for the car.
class CentralTarget : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;

private:
    engine::ObjectRef playerCarNode;
};
