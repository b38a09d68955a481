#include "shell/SceneLoader.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "engine/World.h"

void SceneLoader::LoadScene(int buildIndex) {
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->PlaySound(Sound::sound_10_ui_click);
    }
    world().LoadScene(buildIndex);
}
