/*
 * Loads a scene with a click sound, and sends Escape through the same method so that going back
 * sounds like a button press.
 */
#include "shell/SceneLoader.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "engine/World.h"
#include "shell/GameSettings.h"

void SceneLoader::LoadScene(int buildIndex) {
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->PlaySound(Sound::sound_10_ui_click);
    }
    world().LoadScene(buildIndex);
}

void SceneLoader::Update() {
    if (!world().input().GetKeyDown(engine::Key::Escape)) {
        return;
    }
    GameSettings* settings = GameSettings::Instance();
    if (settings && settings->IsOpen()) {
        settings->ToggleSettingsMenu();
    } else if (backScene >= 0) {
        LoadScene(backScene);
    }
}
