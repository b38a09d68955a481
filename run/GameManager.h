#pragma once

#include <string>

#include "core/Singleton.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/UI.h"
#include "run/GameState.h"
#include "traffic/CarLevel.h"

class CarsGenerator;
class PlayerController;

// The rules of one run on one map: road speed by level, lives and the damage cooldown, merges
// and crashes, the player's model, continue, restart and the next map. The run's endings and the
// slow-downs after a hit are in GameManagerEndings.cpp.
class GameManager : public Singleton<GameManager> {
public:
    // Scene values.
    bool isTestMode = false;
    engine::Ref<PlayerController> playerController;
    float minimumSpeed = 5.0f;
    float maximumSpeed = 15.0f;
    float carFlowDensity = 1.0f;
    int maxLevel = 10;
    float playerSpeed = 1.0f;
    engine::Ref<engine::Image> livesImage;
    engine::ObjectRef gameOverScreen;
    engine::ObjectRef missionAccomplishedScreen;
    engine::ObjectRef gamePassedScreen;
    engine::ObjectRef continueButton;
    engine::ObjectRef loadingScreen;
    float damageCooldown = 2.0f;
    float freezeTime = 2.0f;
    CarLevel playerLevel = CarLevel::_2;
    // The application-store page; empty opens nothing.
    std::string appStoreLink;

    int lives = 3;

    float Speed() const { return speed; }
    float DamageCooldown() const { return damageCooldown; }
    GameState CurrentGameState() const { return currentGameState; }
    float GlobalSpeedMultiplier() const { return globalSpeedMultiplier; }
    void SetGlobalSpeedMultiplier(float value) { globalSpeedMultiplier = value; }
    bool IsGameOver() const { return _isGameOver; }
    // From the hit that took the last life until a continue: the defeat screen is on its way.
    bool RunLost() const { return runLost; }
    int CurrentLevel() const { return currentLevel; }
    float LastDamageTime() const { return lastDamageTime; }
    CarsGenerator* Generator() const { return carsGenerator.get(); }

    void OnCollision(int flag);
    void LevelUp();
    void DecreaseLives();
    void IncreaseLives();
    void UpdateLevel();
    void FillLivesImage();
    void ChangePlayerModel();
    void SetBaseModel();
    float SpeedByLevel(int level);
    void ActivateContinueButton();
    void DeActivateContinueButton();

    // The end-of-run screens' buttons.
    void RestartMap();
    void StartNextMap();
    void OpenMainMenu();
    void OpenAppstoreLink();
    void ShowRewardedAd();
    void StartTime();
    void StopTime();

    // Endings and timed effects.
    engine::Routine MissionAccomplished();
    void FinalStateOfMissonAccomplished();
    engine::Routine GameOver(bool flag);
    engine::Routine FadeRoutine(float duration);
    engine::Routine SlowDownOnFrontCollision(float time);
    engine::Routine SlowDownOnSideCollision(float time);
    engine::Routine RotationOnCollision(float time, float increment, int stepBoundary);

    void AwakeInstance() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    engine::Object* BuildPlayerModel();
    engine::Routine RampUpSpeedMultiplier(float time);

    bool _isGameOver = false;
    bool runLost = false;
    engine::Ref<CarsGenerator> carsGenerator;
    float speed = 0.0f;
    bool continueButtonActive = false;
    float lastDamageTime = 0.0f;
    GameState currentGameState = GameState::On;
    bool firstContinued = true;
    int currentLevel = 0;
    float globalSpeedMultiplier = 0.0f;
};
