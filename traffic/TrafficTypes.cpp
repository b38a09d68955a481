#include "traffic/TrafficTypes.h"

#include "traffic/CarsGenerator.h"
#include "traffic/EnvGenerator.h"
#include "traffic/Environement.h"
#include "traffic/EnvironementMovement.h"
#include "traffic/MatrixCollision.h"
#include "traffic/NPCCar.h"
#include "traffic/OilObstacle.h"
#include "traffic/SimpleObstacle.h"
#include "traffic/SlowTimePerk.h"
#include "traffic/SpikeObstacle.h"
#include "traffic/WeaponBox.h"

namespace {

template <typename T>
engine::TypeBuilder<T> AddRoadObject(engine::TypeRegistry& registry, const char* name) {
    return std::move(registry.Add<T>(name).Field("movesInFlow", &T::movesInFlow));
}

}  // namespace

void RegisterTrafficTypes(engine::TypeRegistry& registry) {
    auto generator = registry.Add<CarsGenerator>("CarsGenerator");
    // Its refills ask for every level's car by path.
    for (const char* car : kCarTemplates) {
        generator.Loads(car);
    }
    generator.Field("laneNumber", &CarsGenerator::laneNumber)
        .Field("lineNumber", &CarsGenerator::lineNumber)
        .Field("xMaxOffset", &CarsGenerator::xMaxOffset)
        .Field("zOffset", &CarsGenerator::zOffset)
        .Field("spawnHeight", &CarsGenerator::spawnHeight)
        .Field("carTemplate", &CarsGenerator::carTemplate)
        .Field("carSpeed", &CarsGenerator::carSpeed)
        .Field("carLevelRange", &CarsGenerator::carLevelRange)
        .Field("generationMethod", &CarsGenerator::generationMethod)
        .Field("generateForwardLevels", &CarsGenerator::generateForwardLevels)
        .Field("targetCarRate", &CarsGenerator::targetCarRate)
        .Field("baseCarPercent", &CarsGenerator::baseCarPercent)
        .Field("poolCheckRate", &CarsGenerator::poolCheckRate)
        .Field("poolCapacity", &CarsGenerator::poolCapacity)
        .Field("obstacleCount", &CarsGenerator::obstacleCount)
        .Field("obstacleProbability", &CarsGenerator::obstacleProbability)
        .Field("obstacles", &CarsGenerator::obstacles)
        .Field("weaponCount", &CarsGenerator::weaponCount)
        .Field("weaponProbability", &CarsGenerator::weaponProbability)
        .Field("weaponBoxes", &CarsGenerator::weaponBoxes)
        .Field("perksCount", &CarsGenerator::perksCount)
        .Field("perkProbability", &CarsGenerator::perkProbability)
        .Field("perks", &CarsGenerator::perks);
    registry.Add<MatrixCollision>("MatrixCollision");
    registry.Add<Environement>("Environement")
        .Field("speed", &Environement::speed)
        .Field("triggerTag", &Environement::triggerTag)
        .Field("direction", &Environement::direction)
        .Field("smoothFactor", &Environement::smoothFactor);
    registry.Add<EnvGenerator>("EnvGenerator");
    registry.Add<EnvironementMovement>("EnvironementMovement");
    registry.Add<NPCCar>("NPCCar")
        .Loads("Prefabs/FX/Highlight")
        .Field("carLevel", &NPCCar::carLevel)
        .Field("wheelsRotatable", &NPCCar::wheelsRotatable);
    AddRoadObject<SimpleObstacle>(registry, "SimpleObstacle");
    AddRoadObject<OilObstacle>(registry, "OilObstacle");
    AddRoadObject<SpikeObstacle>(registry, "SpikeObstacle");
    AddRoadObject<Perk>(registry, "Perk");
    AddRoadObject<SlowTimePerk>(registry, "SlowTimePerk")
        .Field("duration", &SlowTimePerk::duration);
    AddRoadObject<WeaponBox>(registry, "WeaponBox")
        .Field("weaponTemplate", &WeaponBox::weaponTemplate);
}
