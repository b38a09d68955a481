#include "weapons/WeaponTypes.h"

#include "weapons/Projectile.h"
#include "weapons/Weapon.h"

void RegisterWeaponTypes(engine::TypeRegistry& registry) {
    registry.Add<Weapon>("Weapon");
    registry.Add<Projectile>("Projectile");
}
