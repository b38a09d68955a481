/*
 * Publishes the run behaviours to the type registry: GameManager with its scene values and its
 * callable methods, and LevelManager by name alone. It also supplies the text names of the
 * GameState values. Run state such as lives and the current level is not registered, since
 * GameManager sets it up itself.
 */
#include "run/RunTypes.h"

#include "player/PlayerController.h"
#include "run/GameManager.h"
#include "run/LevelManager.h"

template <>
struct engine::EnumNames<GameState> {
    // The array size is written by hand and must follow the enum: too small does not compile, too
    // large leaves an entry with an empty name and the value On.
    static constexpr std::array<std::pair<std::string_view, GameState>, 2> members{{
        {"On", GameState::On},
        {"Pause", GameState::Pause},
    }};
};

void RegisterRunTypes(engine::TypeRegistry& registry) {
    registry.Add<LevelManager>("LevelManager");
    // CheckMapScene searches for this type name and for the playerController field by text. The
    // two speed ranges overlap, so a scene can still hold a maximum below the minimum, which
    // AwakeInstance rejects by throwing. SpeedByLevel divides by maxLevel, so its range must not
    // reach down to 0.
    registry.Add<GameManager>("GameManager")
        .Field("isTestMode", &GameManager::isTestMode)
        .Field("playerController", &GameManager::playerController)
        .Field("minimumSpeed", &GameManager::minimumSpeed, engine::Range{5, 100})
        .Field("maximumSpeed", &GameManager::maximumSpeed, engine::Range{5, 150})
        .Field("carFlowDensity", &GameManager::carFlowDensity, engine::Range{0, 1})
        .Field("maxLevel", &GameManager::maxLevel, engine::Range{1, 10})
        .Field("playerSpeed", &GameManager::playerSpeed, engine::Range{0, 100})
        .Field("livesImage", &GameManager::livesImage)
        .Field("gameOverScreen", &GameManager::gameOverScreen)
        .Field("missionAccomplishedScreen", &GameManager::missionAccomplishedScreen)
        .Field("gamePassedScreen", &GameManager::gamePassedScreen)
        .Field("continueButton", &GameManager::continueButton)
        .Field("loadingScreen", &GameManager::loadingScreen)
        .Field("damageCooldown", &GameManager::damageCooldown, engine::Range{0, 60})
        .Field("freezeTime", &GameManager::freezeTime, engine::Range{0, 60})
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
