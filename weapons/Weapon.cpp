#include "weapons/Weapon.h"

void Weapon::Fire(engine::Object* /*projectileMount*/) { ++shotsFired; }
