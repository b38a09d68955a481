#include "run/GameManager.h"

void GameManager::Awake() {
    Singleton::Awake();
    globalSpeedMultiplier_ = 1.0f;
    speed = minimumSpeed;
}
