#include "app/GameTypes.h"

#include "core/CoreTypes.h"
#include "engine/EngineTypes.h"
#include "run/RunTypes.h"

namespace powerlane {

void RegisterGameTypes() {
    auto& registry = engine::TypeRegistry::Global();
    engine::RegisterEngineTypes(registry);
    RegisterCoreTypes(registry);
    RegisterRunTypes(registry);
}

}  // namespace powerlane
