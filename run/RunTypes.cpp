#include "run/RunTypes.h"

#include "player/PlayerController.h"
#include "run/GameManager.h"
#include "run/LevelManager.h"

template <>
struct engine::EnumNames<GameState> {
    static constexpr std::array<std::pair<std::string_view, GameState>, 2> members{{
        {"On", GameState::On},
        {"Pause", GameState::Pause},
    }};
};

void RegisterRunTypes(engine::TypeRegistry& registry) {
    registry.Add<LevelManager>("LevelManager");
    registry.Add<GameManager>("GameManager")
        .Field("isTestMode", &GameManager::isTestMode)
        .Field("playerController", &GameManager::playerController)
        .Field("minimumSpeed", &GameManager::minimumSpeed)
        .Field("maximumSpeed", &GameManager::maximumSpeed)
        .Field("carFlowDensity", &GameManager::carFlowDensity)
        .Field("maxLevel", &GameManager::maxLevel)
        .Field("playerSpeed", &GameManager::playerSpeed)
        .Field("livesImage", &GameManager::livesImage)
        .Field("gameOverScreen", &GameManager::gameOverScreen)
        .Field("missionAccomplishedScreen", &GameManager::missionAccomplishedScreen)
        .Field("gamePassedScreen", &GameManager::gamePassedScreen)
        .Field("continueButton", &GameManager::continueButton)
        .Field("loadingScreen", &GameManager::loadingScreen)
        .Field("damageCooldown", &GameManager::damageCooldown)
        .Field("freezeTime", &GameManager::freezeTime)
        .Field("playerLevel", &GameManager::playerLevel)
        .Field("appStoreLink", &GameManager::appStoreLink)
        .Method("RestartMap", &GameManager::RestartMap)
        .Method("StartNextMap", &GameManager::StartNextMap)
        .Method("OpenMainMenu", &GameManager::OpenMainMenu)
        .Method("OpenAppstoreLink", &GameManager::OpenAppstoreLink)
        .Method("ShowRewardedAd", &GameManager::ShowRewardedAd)
        .Method("StartTime", &GameManager::StartTime)
        .Method("StopTime", &GameManager::StopTime);
}
