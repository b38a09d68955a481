#include "shell/StartScreenController.h"

#include "engine/World.h"
#include "shell/BuildSettings.h"

void StartScreenController::Start() {
    // A run left from its pause menu or its victory screen leaves time stopped; the menus'
    // showcase turns in game time.
    world().time().timeScale = 1.0f;
    BuildSettings* buildSettings = BuildSettings::Instance();
    if (startButton && buildSettings) {
        startButton->onClick.Subscribe<&BuildSettings::LoadFirstScene>(buildSettings);
    }
}
