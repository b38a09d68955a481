#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"

class ProjectileController;

// The weapon mounted on the player's car: it launches projectiles with a cooldown between shots
// and removes itself, greying the fire button, when its shots or its lifetime run out.
class Weapon : public engine::Behaviour {
public:
    float damageRange = 0.0f;
    bool fireThrough = false;
    float damageRadius = 0.0f;
    int shotCount = 2;
    engine::TemplateRef projectileTemplate = nullptr;
    float lifetime = 0.0f;
    float cooldown = 1.0f;

    float DamageRange() const { return damageRange; }
    float DamageRadius() const { return damageRadius; }
    bool FireThrough() const { return fireThrough; }
    float ShotCount() const { return static_cast<float>(shotCount); }
    float Lifetime() const { return lifetime; }

    void Fire(engine::Object* projectileMount);

    void Start() override;

private:
    void DestroySelf();

    float lastFireTime = 0.0f;
    engine::ObjectRef uICamera;
    engine::Ref<ProjectileController> projectileController;
};
