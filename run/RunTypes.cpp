#include "run/RunTypes.h"

#include "run/GameManager.h"

void RegisterRunTypes(engine::TypeRegistry& registry) {
    registry.Add<GameManager>("GameManager")
        .Field("minimumSpeed", &GameManager::minimumSpeed)
        .Field("maximumSpeed", &GameManager::maximumSpeed)
        .Field("carFlowDensity", &GameManager::carFlowDensity)
        .Field("maxLevel", &GameManager::maxLevel);
}
