/*
 * Passes each rocket on to its after-effect through events. AddProjectile subscribes to explode;
 * OnExplode drops the rocket, lists the effect and starts its one-second countdown;
 * OnAfterEffectFinished drops the effect again. Update scrolls the effects listed at that moment.
 */
#include "weapons/ProjectileController.h"

#include <algorithm>

#include "engine/World.h"
#include "run/GameManager.h"
#include "weapons/AfterEffect.h"
#include "weapons/Projectile.h"

void ProjectileController::AddProjectile(Projectile* projectile) {
    projectiles.emplace_back(projectile);
    projectile->explode.Subscribe<&ProjectileController::OnExplode>(this);
}

void ProjectileController::OnExplode(Projectile* projectile, engine::Object* explosion) {
    projectile->explode.Unsubscribe<&ProjectileController::OnExplode>(this);
    engine::EraseRef(projectiles, projectile);
    auto* effect = explosion ? explosion->Get<AfterEffect>() : nullptr;
    if (!effect) {
        return;
    }
    afterEffects.emplace_back(effect);
    // Subscribed before the countdown starts, so its announcement finds a listener.
    effect->onContact.Subscribe<&ProjectileController::OnAfterEffectFinished>(this);
    effect->DestroyAfter(1.0f);
}

// The collider is not looked at: a trigger contact ends the following just as the countdown does.
void ProjectileController::OnAfterEffectFinished(RoadObject* roadObject, engine::BoxCollider*) {
    auto* effect = dynamic_cast<AfterEffect*>(roadObject);
    if (!effect) {
        return;
    }
    effect->onContact.Unsubscribe<&ProjectileController::OnAfterEffectFinished>(this);
    engine::EraseRef(afterEffects, effect);
}

void ProjectileController::Update() {
    const GameManager* gm = GameManager::Instance();
    // Without a GameManager the effects stand still.
    const float speed = gm ? gm->Speed() : 0.0f;
    for (size_t i = 0; i < afterEffects.size(); ++i) {
        if (AfterEffect* effect = afterEffects[i].get()) {
            effect->MoveForward(speed);
        }
    }
}
