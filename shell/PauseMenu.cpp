/*
 * Stops and restarts the run through the world's time scale. Pause saves the scale to give back
 * and writes 0, and Resume puts the saved one back. The paused_ flag turns a repeated Pause or
 * Resume into nothing, which keeps the 0 from being saved as the run's own scale. The settings
 * panel works on the same time scale, so the menu listens for its toggling.
 */
#include "shell/PauseMenu.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "engine/Preferences.h"
#include "engine/World.h"
#include "run/GameManager.h"
#include "shell/GameSettings.h"

namespace {

void Click() {
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->PlaySound(Sound::sound_10_ui_click);
    }
}

}  // namespace

void PauseMenu::Start() {
    if (pauseButton) {
        pauseButton->onClick.Subscribe<&PauseMenu::Pause>(this);
    }
    if (GameSettings* settings = GameSettings::Instance()) {
        settings->PanelToggled.Subscribe<&PauseMenu::OnPanelToggled>(this);
    }
}

void PauseMenu::OnDisable() {
    // The settings are application-wide and can outlive this menu, so they must not keep a handler
    // that points to it.
    if (GameSettings* settings = GameSettings::Instance()) {
        settings->PanelToggled.Unsubscribe<&PauseMenu::OnPanelToggled>(this);
    }
}

void PauseMenu::Update() {
    const engine::Input& input = world().input();
    // Checked before Escape and returns, so a key press in the same frame cannot undo the pause.
    if (input.focusLost()) {
        Pause();
        return;
    }
    if (!input.GetKeyDown(engine::Key::Escape)) {
        return;
    }
    GameSettings* settings = GameSettings::Instance();
    // Escape closes one layer at a time: with the panel open over the pause menu, the first press
    // closes the panel and the second resumes.
    if (settings && settings->IsOpen()) {
        settings->ToggleSettingsMenu();
    } else if (paused_) {
        Resume();
    } else {
        Pause();
    }
}

void PauseMenu::Pause() {
    if (paused_) {
        return;
    }
    paused_ = true;
    // The open panel holds time at 0 and gives it back at 1 when it closes.
    GameSettings* settings = GameSettings::Instance();
    // While the panel is open the live scale is 0; saving that would leave the run frozen after
    // Resume.
    timeScaleBefore_ = settings && settings->IsOpen() ? 1.0f : world().time().timeScale;
    world().time().timeScale = 0.0f;
    if (pauseScreen) {
        pauseScreen->SetActive(true);
    }
    // A player who pauses may well quit next.
    world().preferences().Flush();
}

void PauseMenu::Resume() {
    if (!paused_) {
        return;
    }
    Click();
    GameSettings* settings = GameSettings::Instance();
    if (settings && settings->IsOpen()) {
        // Closing the panel sets time to 1, so this has to come before the saved scale is written
        // back, or a slow 0.5 would be lost.
        settings->ToggleSettingsMenu();
    }
    paused_ = false;
    if (pauseScreen) {
        pauseScreen->SetActive(false);
    }
    world().time().timeScale = timeScaleBefore_;
}

void PauseMenu::SetRunTimeScale(float scale) {
    if (paused_) {
        // Only the saved value changes here; writing the live one would set the road moving behind
        // the menu.
        timeScaleBefore_ = scale;
    } else {
        world().time().timeScale = scale;
    }
}

void PauseMenu::Restart() {
    Click();
    if (GameManager* gm = GameManager::Instance()) {
        gm->RestartMap();
    }
}

void PauseMenu::OpenSettings() {
    GameSettings* settings = GameSettings::Instance();
    // The call is a toggle, so without this check it would close a panel that is already open.
    if (settings && !settings->IsOpen()) {
        settings->ToggleSettingsMenu();
    }
}

void PauseMenu::OpenMainMenu() {
    Click();
    if (GameManager* gm = GameManager::Instance()) {
        gm->OpenMainMenu();
    }
}

// The panel lets time run when it closes; under the pause menu it must stay still.
void PauseMenu::OnPanelToggled(bool open) {
    if (!open && paused_) {
        world().time().timeScale = 0.0f;
    }
}
