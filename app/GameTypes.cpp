/*
 * Registers the engine's types, then the game's core, run and traffic types, in the one global
 * registry.
 */
#include "app/GameTypes.h"

#include "core/CoreTypes.h"
#include "engine/EngineTypes.h"
#include "run/RunTypes.h"
#include "traffic/TrafficTypes.h"

namespace powerlane {

void RegisterGameTypes() {
    auto& registry = engine::TypeRegistry::Global();
    engine::RegisterEngineTypes(registry);
    RegisterCoreTypes(registry);
    RegisterRunTypes(registry);
    RegisterTrafficTypes(registry);
}

}  // namespace powerlane
