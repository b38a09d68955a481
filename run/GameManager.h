#pragma once

#include "core/Singleton.h"

// The rules of one run on one map. For now it carries the values that the traffic field and the
// sound read; the run rules themselves come with the player's car.
class GameManager : public Singleton<GameManager> {
public:
    int maxLevel = 10;
    float minimumSpeed = 5.0f;
    float maximumSpeed = 15.0f;
    float speed = 0.0f;

    float GlobalSpeedMultiplier() const { return globalSpeedMultiplier_; }
    void SetGlobalSpeedMultiplier(float value) { globalSpeedMultiplier_ = value; }

    void Awake() override;

private:
    float globalSpeedMultiplier_ = 0.0f;
};
