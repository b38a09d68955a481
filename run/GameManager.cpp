#include "run/GameManager.h"

#include "engine/World.h"
#include "traffic/CarsGenerator.h"

void GameManager::Awake() {
    Singleton::Awake();
    globalSpeedMultiplier_ = 1.0f;
    if (engine::Object* generator = world().Find("CarGenerator")) {
        carsGenerator = generator->Get<CarsGenerator>();
    }
    speed = minimumSpeed;
}

void GameManager::Start() {
    if (carsGenerator) {
        carsGenerator->GenerateLevel(currentLevel, carFlowDensity, minimumSpeed);
    }
}
