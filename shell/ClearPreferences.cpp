/*
 * Wires three buttons to a small confirmation flow. The clear button only opens the confirm
 * screen, cancel closes it, and confirm empties the preferences and reloads the active scene.
 * Buttons and the screen may be unset, and each is checked before use.
 */
#include "shell/ClearPreferences.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "engine/Preferences.h"
#include "engine/World.h"
#include "shell/GameSettings.h"

namespace {

void Click() {
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->PlaySound(Sound::sound_10_ui_click);
    }
}

}  // namespace

void ClearPreferences::Start() {
    if (clearButton) {
        clearButton->onClick.Subscribe<&ClearPreferences::AskToConfirm>(this);
    }
    if (confirmButton) {
        confirmButton->onClick.Subscribe<&ClearPreferences::Confirm>(this);
    }
    if (cancelButton) {
        cancelButton->onClick.Subscribe<&ClearPreferences::Cancel>(this);
    }
}

void ClearPreferences::AskToConfirm() {
    Click();
    if (confirmScreen) {
        confirmScreen->SetActive(true);
    }
}

void ClearPreferences::Cancel() {
    Click();
    if (confirmScreen) {
        confirmScreen->SetActive(false);
    }
}

void ClearPreferences::Confirm() {
    Click();
    engine::Preferences& preferences = world().preferences();
    preferences.DeleteAll();
    // Written out before the settings panel and the reloaded scene read the store.
    preferences.Flush();
    // The volumes playing now stay until the next launch; the panel shows the input method the
    // car will read, which is the default again.
    if (GameSettings* settings = GameSettings::Instance()) {
        settings->ShowStoredInputMethod();
    }
    // Reloading builds the scene's objects anew, so they start from the emptied store; it also
    // makes closing the confirm screen unnecessary.
    world().LoadScene(world().activeSceneBuildIndex());
}
