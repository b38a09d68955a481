/*
 * Ties the weapon components to the type registry by name, with bounds on their numeric fields.
 */
#include "weapons/WeaponTypes.h"

#include "weapons/AfterEffect.h"
#include "weapons/Projectile.h"
#include "weapons/ProjectileController.h"
#include "weapons/Weapon.h"

void RegisterWeaponTypes(engine::TypeRegistry& registry) {
    // shotCount starts at 1 because Fire checks the count after subtracting, so a weapon with 0
    // would still launch one projectile.
    registry.Add<Weapon>("Weapon")
        .Field("damageRange", &Weapon::damageRange, engine::Range{0, 1000})
        .Field("fireThrough", &Weapon::fireThrough)
        .Field("damageRadius", &Weapon::damageRadius, engine::Range{0, 100})
        .Field("shotCount", &Weapon::shotCount, engine::Range{1, 30})
        .Field("projectileTemplate", &Weapon::projectileTemplate)
        .Field("lifetime", &Weapon::lifetime, engine::Range{0, 600})
        .Field("cooldown", &Weapon::cooldown, engine::Range{0, 60});
    registry.Add<Projectile>("Projectile")
        .Field("destroyAfter", &Projectile::destroyAfter, engine::Range{0, 60})
        .Field("rigidBody", &Projectile::rigidBody)
        .Field("force", &Projectile::force, engine::Range{0, 100000})
        .Field("afterEffectTemplate", &Projectile::afterEffectTemplate);
    registry.Add<ProjectileController>("ProjectileController");
    // movesInFlow is listed by hand, since the traffic helper that adds it is local to its own
    // source. effectDuration may be below 1, but Start raises it to 1.
    registry.Add<AfterEffect>("AfterEffect")
        .Field("movesInFlow", &AfterEffect::movesInFlow)
        .Field("effectDuration", &AfterEffect::effectDuration, engine::Range{0, 60});
}
