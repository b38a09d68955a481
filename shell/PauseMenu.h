#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/UI.h"

// Pauses a run: on the pause button in the run's corner, on Esc and when the window loses
// focus. Its menu resumes, restarts, opens the settings or leaves for the main menu. Resuming
// gives back the run's own time scale, so a slow-time perk goes on and a won map stays still;
// an open settings panel's stop is not the run's.
class PauseMenu : public engine::Behaviour {
public:
    // Scene values.
    engine::Ref<engine::Button> pauseButton;
    engine::ObjectRef pauseScreen;

    bool paused() const { return paused_; }
    // The run's own time scale: set now, or while paused, given back on Resume.
    void SetRunTimeScale(float scale);

    // The menu's buttons.
    void Pause();
    void Resume();
    void Restart();
    void OpenSettings();
    void OpenMainMenu();

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void OnPanelToggled(bool open);

    bool paused_ = false;
    float timeScaleBefore_ = 1.0f;
};
