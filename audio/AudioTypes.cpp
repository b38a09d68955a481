/*
 * Adds SoundManager to the type registry under its own name.
 */
#include "audio/AudioTypes.h"

#include "audio/SoundManager.h"

void RegisterAudioTypes(engine::TypeRegistry& registry) {
    registry.Add<SoundManager>("SoundManager");
}
