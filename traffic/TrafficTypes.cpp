/*
 * Ties the traffic components to the type registry by name. Each Add starts a builder for one
 * class; the chained Field calls pair a string with a member pointer, some with bounds, and Loads
 * names a template path the class asks for at run time. Road objects go through AddRoadObject,
 * which gives them their common field. The strings are independent of the C++ identifiers, so
 * renaming a member in code leaves its registered name as it was.
 */
#include "traffic/TrafficTypes.h"

#include "traffic/CarsGenerator.h"
#include "traffic/EnvGenerator.h"
#include "traffic/Environement.h"
#include "traffic/EnvironementMovement.h"
#include "traffic/MatrixCollision.h"
#include "traffic/NPCCar.h"
#include "traffic/OilObstacle.h"
#include "traffic/RoadCamera.h"
#include "traffic/SimpleObstacle.h"
#include "traffic/SlowTimePerk.h"
#include "traffic/SpikeObstacle.h"
#include "traffic/WeaponBox.h"

namespace {

// T must derive from RoadObject or have its own movesInFlow. For an inherited member the pointer's
// type is bool RoadObject::*, so Field has to accept a pointer to a base-class member.
template <typename T>
engine::TypeBuilder<T> AddRoadObject(engine::TypeRegistry& registry, const char* name) {
    // The builder is moved into the return value, so a caller can chain more fields after this
    // expression's temporary is gone.
    return std::move(registry.Add<T>(name).Field("movesInFlow", &T::movesInFlow));
}

}  // namespace

void RegisterTrafficTypes(engine::TypeRegistry& registry) {
    auto generator = registry.Add<CarsGenerator>("CarsGenerator");
    // Its refills ask for every level's car by path.
    for (const char* car : kCarTemplates) {
        generator.Loads(car);
    }
    // Mind the units: baseCarPercent is bounded by 0 and 1, while the obstacle, weapon and perk
    // probabilities run from 0 to 100.
    generator.Field("laneNumber", &CarsGenerator::laneNumber, engine::Range{4, 12})
        .Field("lineNumber", &CarsGenerator::lineNumber, engine::Range{2, 100})
        .Field("xMaxOffset", &CarsGenerator::xMaxOffset, engine::Range{0, 3})
        .Field("zOffset", &CarsGenerator::zOffset, engine::Range{0, 100})
        .Field("spawnHeight", &CarsGenerator::spawnHeight, engine::Range{-100, 100})
        .Field("carTemplate", &CarsGenerator::carTemplate)
        .Field("carSpeed", &CarsGenerator::carSpeed, engine::Range{1, 100})
        .Field("carLevelRange", &CarsGenerator::carLevelRange, engine::Range{1, 6})
        .Field("generationMethod", &CarsGenerator::generationMethod)
        .Field("generateForwardLevels", &CarsGenerator::generateForwardLevels)
        .Field("targetCarRate", &CarsGenerator::targetCarRate, engine::Range{2, 50})
        .Field("baseCarPercent", &CarsGenerator::baseCarPercent, engine::Range{0, 1})
        .Field("poolCheckRate", &CarsGenerator::poolCheckRate, engine::Range{1, 10})
        .Field("poolCapacity", &CarsGenerator::poolCapacity, engine::Range{10, 200})
        .Field("obstacleCount", &CarsGenerator::obstacleCount, engine::Range{0, 20})
        .Field("obstacleProbability", &CarsGenerator::obstacleProbability, engine::Range{0, 100})
        .Field("obstacles", &CarsGenerator::obstacles)
        .Field("weaponCount", &CarsGenerator::weaponCount, engine::Range{0, 15})
        .Field("weaponProbability", &CarsGenerator::weaponProbability, engine::Range{0, 100})
        .Field("weaponBoxes", &CarsGenerator::weaponBoxes)
        .Field("perksCount", &CarsGenerator::perksCount, engine::Range{0, 15})
        .Field("perkProbability", &CarsGenerator::perkProbability, engine::Range{0, 100})
        .Field("perks", &CarsGenerator::perks);
    registry.Add<MatrixCollision>("MatrixCollision");
    registry.Add<Environement>("Environement")
        .Field("speed", &Environement::speed, engine::Range{0, 1000})
        .Field("triggerTag", &Environement::triggerTag)
        .Field("direction", &Environement::direction, engine::Range{-1000, 1000})
        .Field("smoothFactor", &Environement::smoothFactor, engine::Range{0, 1000});
    registry.Add<EnvGenerator>("EnvGenerator");
    // Frame divides by landscapeRoadWidth and by the tangent of half the field of view, so neither
    // range reaches zero. With a width of 0.5, a 60 degree view and an aspect of 2, the depth is
    // 12.5 / (0.5 * 2 * 0.577), about 21.7.
    registry.Add<RoadCamera>("RoadCamera")
        .Field("roadHalfWidth", &RoadCamera::roadHalfWidth, engine::Range{1, 100})
        .Field("portraitHorizon", &RoadCamera::portraitHorizon, engine::Range{-1, 1})
        .Field("portraitPlayer", &RoadCamera::portraitPlayer, engine::Range{-1, 1})
        .Field("portraitFieldOfView", &RoadCamera::portraitFieldOfView, engine::Range{10, 150})
        .Field("landscapeHorizon", &RoadCamera::landscapeHorizon, engine::Range{-1, 1})
        .Field("landscapePlayer", &RoadCamera::landscapePlayer, engine::Range{-1, 1})
        .Field("landscapeFieldOfView", &RoadCamera::landscapeFieldOfView, engine::Range{10, 150})
        .Field("landscapeRoadWidth", &RoadCamera::landscapeRoadWidth, engine::Range{0.1, 1})
        .Field("designedDistance", &RoadCamera::designedDistance, engine::Range{0, 1000});
    registry.Add<EnvironementMovement>("EnvironementMovement");
    // HighLight fetches its marker by this same path, so the two strings must change together.
    registry.Add<NPCCar>("NPCCar")
        .Loads("Prefabs/FX/Highlight")
        .Field("carLevel", &NPCCar::carLevel)
        .Field("wheelsRotatable", &NPCCar::wheelsRotatable);
    // Obstacle and RoadObject are abstract through their pure virtual destructors, so the concrete
    // classes are registered instead.
    AddRoadObject<SimpleObstacle>(registry, "SimpleObstacle");
    AddRoadObject<OilObstacle>(registry, "OilObstacle");
    AddRoadObject<SpikeObstacle>(registry, "SpikeObstacle");
    AddRoadObject<Perk>(registry, "Perk");
    // duration is chained onto the builder that already holds movesInFlow.
    AddRoadObject<SlowTimePerk>(registry, "SlowTimePerk")
        .Field("duration", &SlowTimePerk::duration, engine::Range{0, 60});
    AddRoadObject<WeaponBox>(registry, "WeaponBox")
        .Field("weaponTemplate", &WeaponBox::weaponTemplate);
}
