#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"

// The weapon mounted on the player's car. Firing comes with the rockets.
class Weapon : public engine::Behaviour {
public:
    int shotsFired = 0;

    virtual void Fire(engine::Object* projectileMount);
};
