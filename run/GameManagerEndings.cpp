// How a run ends, and how the road's speed recovers after a hit.
#include <algorithm>

#include "audio/SoundManager.h"
#include "engine/Preferences.h"
#include "engine/World.h"
#include "player/PlayerController.h"
#include "run/GameManager.h"
#include "traffic/CarsGenerator.h"

engine::Routine GameManager::MissionAccomplished() {
    currentGameState = GameState::Pause;
    // Progress only grows: winning an early map again must not lock maps opened since. Kept on
    // purpose over storing the won map's next index as it stands.
    engine::Preferences& preferences = world().preferences();
    const int reached = world().activeSceneBuildIndex() + 1;
    preferences.SetInt("currentScene",
                       std::max(preferences.GetInt("currentScene", reached), reached));
    if (playerController) {
        engine::Ref<GameManager> self(this);
        playerController->AnimateVictory([self] {
            if (self) {
                self->FinalStateOfMissonAccomplished();
            }
        });
    }
    // The jingle takes the motor down with the run's other sounds.
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->PlayVictoryMusic();
    }
    co_await engine::nextFrame();
}

void GameManager::FinalStateOfMissonAccomplished() {
    // The last map is the last scene of the build list: there is no next one to offer.
    const bool last = world().activeSceneBuildIndex() == world().sceneCount() - 1;
    const engine::ObjectRef& screen = last ? gamePassedScreen : missionAccomplishedScreen;
    if (screen) {
        screen->SetActive(true);
    }
    world().time().timeScale = 0.0f;
}

engine::Routine GameManager::GameOver(bool flag) {
    if (carsGenerator) {
        carsGenerator->StartMoveCars(0.0f, false);
    }
    speed = 0.0f;
    co_await engine::seconds(2.0f);
    _isGameOver = flag;
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->StopPlayingBGSound();
        sound->PlayDefeatMusic();
    }
    if (gameOverScreen) {
        gameOverScreen->SetActive(true);
    }
    StartRoutine(FadeRoutine(3.0f));
    currentGameState = GameState::Pause;
}

engine::Routine GameManager::FadeRoutine(float duration) {
    engine::Ref<engine::Image> image =
        gameOverScreen ? gameOverScreen->Get<engine::Image>() : nullptr;
    if (!image) {
        co_return;
    }
    const engine::Color start = image->color;
    const float divider = 60.0f;
    const float deltaAlpha = 1.0f / divider;
    const float step = duration / divider;
    // Each step's alpha is set before its wait, so the screen shows transparent on its first
    // frame instead of at the colour it was made with.
    for (int i = 0; i < 60; ++i) {
        engine::Color c = start;
        c.a = deltaAlpha * static_cast<float>(i);
        image->color = c;
        co_await engine::seconds(step);
        if (!image) {
            co_return;
        }
    }
}

engine::Routine GameManager::SlowDownOnFrontCollision(float time) {
    globalSpeedMultiplier = -1.5f;
    co_await engine::seconds(0.4f);
    globalSpeedMultiplier = 0.0f;
    co_await RampUpSpeedMultiplier(time);
}

engine::Routine GameManager::SlowDownOnSideCollision(float time) {
    globalSpeedMultiplier = 0.7f;
    co_await engine::seconds(0.3f);
    co_await RampUpSpeedMultiplier(time);
}

engine::Routine GameManager::RampUpSpeedMultiplier(float time) {
    float increment = 0.0f;
    const float step = time / 100.0f;
    do {
        increment += 0.01f;
        globalSpeedMultiplier += increment * increment;
        co_await engine::seconds(step);
    } while (globalSpeedMultiplier < 1.0f);
}

engine::Routine GameManager::RotationOnCollision(float time, float increment, int stepBoundary) {
    const float step = time / 100.0f;
    for (int i = 0; i < stepBoundary; ++i) {
        co_await engine::seconds(step);
        if (playerController) {
            playerController->object().SetRotation(playerController->object().rotation() *
                                                   engine::EulerDegrees({0, increment, 0}));
        }
    }
    for (int i = 0; i < stepBoundary; ++i) {
        co_await engine::seconds(step);
        if (playerController) {
            playerController->object().SetRotation(playerController->object().rotation() *
                                                   engine::EulerDegrees({0, -increment, 0}));
        }
    }
}
