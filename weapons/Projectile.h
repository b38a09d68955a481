#pragma once

#include "engine/Behaviour.h"

// A rocket in flight. Road objects and cars look for it on whatever touches them; its flight
// comes with the weapon.
class Projectile : public engine::Behaviour {};
