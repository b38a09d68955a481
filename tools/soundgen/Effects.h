#pragma once

#include "tools/soundgen/Dsp.h"

namespace soundgen {

constexpr int kEffectRate = 44100;
constexpr int kMotorRate = 22050;

Buffer EngineStart(Rng& rng);
Buffer ExplosionWithGlass(Rng& rng);
Buffer TyreSkid(Rng& rng);
Buffer CarCrash(Rng& rng);
Buffer LevelUpChime(Rng& rng);
Buffer RocketShot(Rng& rng);
Buffer UiClick(Rng& rng);
Buffer EquipWeapon(Rng& rng);
Buffer TyreAndSparks(Rng& rng);
Buffer TimeSlowDown(Rng& rng);

// One second of engine at full revs, made of whole cycles only, so its end runs straight into
// its start.
Buffer MotorLoop(Rng& rng);

}  // namespace soundgen
