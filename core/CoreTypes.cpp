/*
 * Puts the core behaviour types into a registry under their string names.
 */
#include "core/CoreTypes.h"

#include "core/FrameRateSetter.h"

void RegisterCoreTypes(engine::TypeRegistry& registry) {
    registry.Add<FrameRateSetter>("FrameRateSetter");
}
