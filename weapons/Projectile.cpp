/*
 * Pushes the rocket once at the start, then removes it at its first contact or when its time runs
 * out; the timeout spawns no after-effect and raises nothing.
 */
#include "weapons/Projectile.h"

#include "engine/World.h"

void Projectile::Start() {
    if (rigidBody) {
        rigidBody->AddForce(object().forward() * force);
    }
    Invoke("DestroySelf", destroyAfter, [this] { DestroySelf(); });
}

void Projectile::OnTriggerEnter(engine::BoxCollider&) {
    // Several volumes can enter in the same step; the rocket explodes at the first.
    if (exploded_) {
        return;
    }
    // Set before the calls below, so a contact arriving during them is ignored.
    exploded_ = true;
    RunAfterEffect();
    DestroySelf();
}

void Projectile::RunAfterEffect() {
    // Without a template, explode is not raised either.
    if (!afterEffectTemplate) {
        return;
    }
    engine::Object* effect =
        world().Instantiate(*afterEffectTemplate, object().position(), engine::IdentityRotation());
    explode.Raise(this, effect);
}

void Projectile::DestroySelf() {
    world().Destroy(&object());
}
