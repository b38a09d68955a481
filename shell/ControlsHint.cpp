/*
 * Puts a one-time card between choosing a map and loading it: ShowBefore remembers the scene and
 * opens the card, and Dismiss marks it as seen and loads that scene.
 */
#include "shell/ControlsHint.h"

#include "engine/Preferences.h"
#include "engine/World.h"
#include "player/InputMethod.h"

void ControlsHint::Start() {
    if (dismissButton) {
        dismissButton->onClick.Subscribe<&ControlsHint::Dismiss>(this);
    }
}

bool ControlsHint::ShowBefore(int sceneBuildIndex) {
    engine::Preferences& preferences = world().preferences();
    if (!overlay || preferences.GetInt(kShownKey, 0) != 0) {
        return false;
    }
    pendingScene_ = sceneBuildIndex;
    // The method's number is also the index into pictures and texts, so their order must match the
    // enum.
    const int method = static_cast<int>(StoredInputMethod(preferences));
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i]) {
            pictures[i]->SetActive(static_cast<int>(i) == method);
        }
    }
    if (message && method >= 0 && method < static_cast<int>(texts.size())) {
        message->text = texts[method];
    }
    overlay->SetActive(true);
    return true;
}

void ControlsHint::Dismiss() {
    // Without a visible card there is nothing to dismiss, so a stray call neither stores the key
    // nor loads a scene.
    if (!shown()) {
        return;
    }
    world().preferences().SetInt(kShownKey, 1);
    overlay->SetActive(false);
    if (pendingScene_ >= 0) {
        world().LoadScene(pendingScene_);
    }
}
