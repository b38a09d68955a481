#include "weapons/WeaponTypes.h"

#include "weapons/AfterEffect.h"
#include "weapons/Projectile.h"
#include "weapons/ProjectileController.h"
#include "weapons/Weapon.h"

void RegisterWeaponTypes(engine::TypeRegistry& registry) {
    registry.Add<Weapon>("Weapon")
        .Field("damageRange", &Weapon::damageRange)
        .Field("fireThrough", &Weapon::fireThrough)
        .Field("damageRadius", &Weapon::damageRadius)
        .Field("shotCount", &Weapon::shotCount)
        .Field("projectileTemplate", &Weapon::projectileTemplate)
        .Field("lifetime", &Weapon::lifetime)
        .Field("cooldown", &Weapon::cooldown);
    registry.Add<Projectile>("Projectile")
        .Field("destroyAfter", &Projectile::destroyAfter)
        .Field("rigidBody", &Projectile::rigidBody)
        .Field("force", &Projectile::force)
        .Field("afterEffectTemplate", &Projectile::afterEffectTemplate);
    registry.Add<ProjectileController>("ProjectileController");
    registry.Add<AfterEffect>("AfterEffect")
        .Field("movesInFlow", &AfterEffect::movesInFlow)
        .Field("effectDuration", &AfterEffect::effectDuration);
}
