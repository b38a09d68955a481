#pragma once

#include "core/Singleton.h"
#include "engine/Ref.h"

class CarsGenerator;

// The rules of one run on one map. For now it starts the traffic and carries the values that the
// traffic field and the sound read; the rest of the run rules come with the player's car.
class GameManager : public Singleton<GameManager> {
public:
    float minimumSpeed = 5.0f;
    float maximumSpeed = 15.0f;
    float carFlowDensity = 1.0f;
    int maxLevel = 10;

    float Speed() const { return speed; }
    float GlobalSpeedMultiplier() const { return globalSpeedMultiplier_; }
    void SetGlobalSpeedMultiplier(float value) { globalSpeedMultiplier_ = value; }
    CarsGenerator* Generator() const { return carsGenerator.get(); }

    void Awake() override;
    void Start() override;

private:
    engine::Ref<CarsGenerator> carsGenerator;
    float speed = 0.0f;
    int currentLevel = 0;
    float globalSpeedMultiplier_ = 0.0f;
};
