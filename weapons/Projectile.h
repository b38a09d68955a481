#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"

class Projectile;

// Announces an explosion: the projectile and the scene object of its after-effect.
using Explode = engine::Event<Projectile*, engine::Object*>;

// A rocket: a body pushed once along its forward axis. Its first contact with anything explodes
// it into its after-effect; touching nothing, it vanishes after destroyAfter seconds.
class Projectile : public engine::Behaviour {
public:
    float destroyAfter = 3.0f;
    engine::Ref<engine::Body> rigidBody;
    float force = 1000.0f;
    engine::TemplateRef afterEffectTemplate = nullptr;
    Explode explode;

    void RunAfterEffect();

    void Start() override;
    void OnTriggerEnter(engine::BoxCollider& other) override;

private:
    void DestroySelf();
    bool exploded_ = false;
};
