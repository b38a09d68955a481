/*
 * Launches projectiles from a mount and counts the shots down; the last shot or the lifetime timer
 * leads to DestroySelf, which switches the fire button off and removes the weapon. Start has to
 * run before Fire, because it finds the controller and sets the time the cooldown counts from.
 */
#include "weapons/Weapon.h"

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "engine/World.h"
#include "player/UIInputController.h"
#include "weapons/Projectile.h"
#include "weapons/ProjectileController.h"

namespace {
float Now(const engine::World& world) {
    return static_cast<float>(world.time().time);
}
}  // namespace

void Weapon::Start() {
    // A lifetime of 0 sets no timer, leaving the weapon to end by its shots.
    if (lifetime > 0.0f) {
        Invoke("DestroySelf", lifetime, [this] { DestroySelf(); });
    }
    uICamera = world().Find("UICamera");
    projectileController = ProjectileController::Instance();
    if (!projectileController) {
        Global::Log::MyFuchsiaLog(
            "projectile Controller is missing. Add Projectile Effect Controller To the Scene");
    }
    // The first shot waits out the cooldown too.
    lastFireTime = Now(world());
}

void Weapon::Fire(engine::Object* projectileMount) {
    // The comparison is strict: with a cooldown of 1 and a last shot at 10.0, a call at 11.0 is
    // refused.
    if (!(Now(world()) - lastFireTime > cooldown)) {
        return;
    }
    // Returning here costs neither a shot nor the cooldown.
    if (!projectileTemplate || !projectileMount) {
        return;
    }
    engine::Object* shot = world().Instantiate(*projectileTemplate, projectileMount->position(),
                                               projectileMount->rotation());
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->PlaySound(Sound::sound_9_rocket_shot);
    }
    if (projectileController) {
        if (auto* projectile = shot->Get<Projectile>()) {
            projectileController->AddProjectile(projectile);
        }
    }
    shotCount -= 1;
    lastFireTime = Now(world());
    if (shotCount <= 0) {
        DestroySelf();
    }
}

void Weapon::DestroySelf() {
    if (uICamera) {
        if (auto* fire = uICamera->Get<UIInputController>()) {
            fire->DesActivateFireButton();
        }
    }
    world().Destroy(&object());
}
