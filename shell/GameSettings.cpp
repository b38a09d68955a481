/*
 * Connects the settings widgets to the preferences, the sound manager and the game's clock. Start
 * fills the widgets from the current values and subscribes the handlers; a chosen input method is
 * then stored and announced, and slider values go to the sound manager. Update spaces out the file
 * writes while a slider is dragged and shows the tilt notice when needed. Only the registered
 * instance wires itself up.
 */
#include "shell/GameSettings.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "engine/Preferences.h"
#include "engine/World.h"
#include "player/InputMethod.h"

namespace {

constexpr const char* kInputMethod = "inputMethod";
// A dragged slider changes the volume every frame; the file is written at most this often.
constexpr double kFlushInterval = 0.25;

}  // namespace

void GameSettings::Start() {
    // A copy in a reloaded first scene is on its way out: the registered panel keeps its wiring.
    if (Instance() != this) {
        return;
    }
    if (inputTypeDropdown) {
        inputTypeDropdown->onValueChanged.Subscribe<&GameSettings::OnDropdownChanged>(this);
    }
    if (SoundManager* sounds = SoundManager::Instance()) {
        if (musicVolumeSlider) {
            // Set without notifying, so showing the current volume does not count as a change by
            // the player.
            musicVolumeSlider->SetValueWithoutNotify(sounds->MusicVolume());
        }
        if (soundVolumeSlider) {
            soundVolumeSlider->SetValueWithoutNotify(sounds->SoundVolume());
        }
    }
    if (musicVolumeSlider) {
        musicVolumeSlider->onValueChanged.Subscribe<&GameSettings::OnMusicSlider>(this);
    }
    if (soundVolumeSlider) {
        soundVolumeSlider->onValueChanged.Subscribe<&GameSettings::OnSoundSlider>(this);
    }
    if (toggleSettingsButton) {
        toggleSettingsButton->onClick.Subscribe<&GameSettings::ToggleSettingsMenu>(this);
    }
    if (inputTypeDropdown) {
        // Unlike the sliders, the dropdown gets its value through SetValue with its handler
        // already subscribed, so a change takes the same path as a player's choice.
        inputTypeDropdown->SetValue(static_cast<int>(StoredInputMethod(world().preferences())));
    }
}

// The index is ignored because DropdownValueChanged reads the value from the dropdown itself.
void GameSettings::OnDropdownChanged(int /*index*/) {
    if (inputTypeDropdown) {
        DropdownValueChanged(*inputTypeDropdown);
    }
}

void GameSettings::OnMusicSlider(float value) {
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->ChangeMusicVolume(value);
    }
}

void GameSettings::OnSoundSlider(float value) {
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->ChangeSoundVolume(value);
    }
}

void GameSettings::DropdownValueChanged(engine::Dropdown& change) {
    const int index = change.value();
    // Stored before the announcement, so a listener that reads the preferences finds the new
    // method.
    world().preferences().SetInt(kInputMethod, index);
    if (!SwitchInput.empty()) {
        SwitchInput.Raise(index);
    }
}

bool GameSettings::IsOpen() const {
    // A panel that is not set counts as closed.
    return settingsScreen && settingsScreen->activeInHierarchy();
}

void GameSettings::ToggleSettingsMenu() {
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->PlaySound(Sound::sound_10_ui_click);
    }
    if (!settingsScreen) {
        return;
    }
    // The new state comes from what is on screen, not from a separate flag, so the two can't drift
    // apart.
    const bool open = !IsOpen();
    world().time().timeScale = open ? 0.0f : 1.0f;
    settingsScreen->SetActive(open);
    if (!open) {
        world().preferences().Flush();
    }
    // Raised after the time scale is set, so a listener can stop time again and have the last
    // word.
    PanelToggled.Raise(open);
}

void GameSettings::ShowStoredInputMethod() {
    if (inputTypeDropdown) {
        inputTypeDropdown->SetValueWithoutNotify(
            static_cast<int>(StoredInputMethod(world().preferences())));
    }
}

void GameSettings::Update() {
    CoalesceSliderWrites();
    ShowWhetherTiltWorks();
}

void GameSettings::ShowWhetherTiltWorks() {
    if (!tiltUnavailable) {
        return;
    }
    const bool tilt = inputTypeDropdown &&
                      inputTypeDropdown->value() == static_cast<int>(InputMethod::Accelerometer);
    // An empty acceleration reading means that the device gives no motion data.
    const bool show = tilt && !world().input().acceleration();
    // The object is touched only when its state has to change, though the check runs every frame.
    if (tiltUnavailable->activeSelf() != show) {
        tiltUnavailable->SetActive(show);
    }
}

// While a slider is dragged its value goes to the sound manager every frame, but the store is
// written only every so often and once more when the drag ends.
void GameSettings::CoalesceSliderWrites() {
    const bool dragging = (musicVolumeSlider && musicVolumeSlider->dragging()) ||
                          (soundVolumeSlider && soundVolumeSlider->dragging());
    engine::Preferences& preferences = world().preferences();
    // Unscaled time is needed because the open panel sets the time scale to 0; scaled time would
    // stand still and the interval would never pass.
    const double now = world().time().unscaledTime;
    // First frame of a drag: writes are held back and the interval is counted from here.
    if (dragging && !dragging_) {
        preferences.SetDeferred(true);
        lastFlush_ = now;
    } else if (!dragging && dragging_) {
        preferences.SetDeferred(false);
    } else if (dragging && now - lastFlush_ >= kFlushInterval) {
        preferences.Flush();
        lastFlush_ = now;
    }
    // Kept for the next frame, where a difference marks the start or end of a drag.
    dragging_ = dragging;
}
