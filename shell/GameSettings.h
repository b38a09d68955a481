#pragma once

#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/UI.h"

// The settings panel: the input method and the two volumes. Opening it stops time, closing it
// lets time run at normal speed. A newly chosen input method is stored and announced through
// SwitchInput; the volumes are applied and stored by the sound manager.
class GameSettings : public SingletonPersistent<GameSettings> {
public:
    // Scene values.
    engine::Ref<engine::Dropdown> inputTypeDropdown;
    engine::Ref<engine::Slider> musicVolumeSlider;
    engine::Ref<engine::Slider> soundVolumeSlider;
    engine::Ref<engine::Button> toggleSettingsButton;
    engine::ObjectRef settingsScreen;
    // Shown while tilt is chosen on a device (or browser) that gives no motion readings.
    engine::ObjectRef tiltUnavailable;

    engine::Event<int> SwitchInput;
    // Raised with the panel's new state after each toggle; a pause menu keeps time stopped
    // when the panel closes over it.
    engine::Event<bool> PanelToggled;

    void DropdownValueChanged(engine::Dropdown& change);
    void ToggleSettingsMenu();
    bool IsOpen() const;
    // Shows the stored input method again without announcing it (after the store was cleared).
    void ShowStoredInputMethod();

    void Start() override;
    void Update() override;

private:
    void OnDropdownChanged(int index);
    void OnMusicSlider(float value);
    void OnSoundSlider(float value);
    void CoalesceSliderWrites();
    void ShowWhetherTiltWorks();

    bool dragging_ = false;
    double lastFlush_ = 0.0;
};
