#include "run/RunTypes.h"

#include "run/GameManager.h"

void RegisterRunTypes(engine::TypeRegistry& registry) {
    registry.Add<GameManager>("GameManager")
        .Field("maxLevel", &GameManager::maxLevel)
        .Field("minimumSpeed", &GameManager::minimumSpeed)
        .Field("maximumSpeed", &GameManager::maximumSpeed);
}
