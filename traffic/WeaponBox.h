#pragma once

#include "engine/TypeRegistry.h"
#include "traffic/Perk.h"

// Mounts a weapon on the car that picks it up.
class WeaponBox : public Perk {
public:
    engine::TemplateRef weaponTemplate = nullptr;
    engine::TemplateRef WeaponObject() const { return weaponTemplate; }
};
