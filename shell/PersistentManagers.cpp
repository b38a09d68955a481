/*
 * Instantiates the managers template on Awake when the build settings, sound manager or game
 * settings instance is missing; without a template it does nothing.
 */
#include "shell/PersistentManagers.h"

#include "audio/SoundManager.h"
#include "engine/World.h"
#include "shell/BuildSettings.h"
#include "shell/GameSettings.h"

void PersistentManagers::Awake() {
    if (!managers) {
        return;
    }
    if (BuildSettings::Instance() && SoundManager::Instance() && GameSettings::Instance()) {
        return;
    }
    world().Instantiate(*managers);
}
