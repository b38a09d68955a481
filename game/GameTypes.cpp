/*
 * Fills the global type registry, engine types first and then the game's, and adds the map scene
 * check to content loading, all behind a static flag that makes later calls return at once.
 */
#include "game/GameTypes.h"

#include "audio/AudioTypes.h"
#include "core/CoreTypes.h"
#include "engine/Audio.h"
#include "engine/EngineTypes.h"
#include "player/PlayerTypes.h"
#include "run/MapSceneRule.h"
#include "run/RunTypes.h"
#include "shell/ShellTypes.h"
#include "traffic/TrafficTypes.h"
#include "weapons/WeaponTypes.h"

namespace powerlane {

void RegisterGameTypes() {
    // Content already read keeps pointers into the registry, so it is filled once.
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    auto& registry = engine::TypeRegistry::Global();
    engine::RegisterEngineTypes(registry);
    engine::RegisterAudioSourceType(registry);
    RegisterAudioTypes(registry);
    RegisterCoreTypes(registry);
    RegisterRunTypes(registry);
    RegisterTrafficTypes(registry);
    RegisterPlayerTypes(registry);
    RegisterWeaponTypes(registry);
    RegisterShellTypes(registry);
    // Under the same guard as the types, so the rule is not added a second time.
    engine::Content::AddSceneRule(CheckMapScene);
}

}  // namespace powerlane
