#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/UI.h"

// Before the first map a player ever starts, a card shows the controls they have chosen; one
// tap dismisses it and the map loads. It is shown once, then remembered.
class ControlsHint : public engine::Behaviour {
public:
    // Scene values.
    engine::ObjectRef overlay;
    engine::Ref<engine::Text> message;
    engine::Ref<engine::Button> dismissButton;
    // One per input method, in the settings' order: joystick, tilt, swipe.
    std::vector<engine::ObjectRef> pictures;
    std::vector<std::string> texts;

    static constexpr const char* kShownKey = "controlsHintShown";

    // Shows the card and returns true when it has not been seen yet; the scene loads once it is
    // dismissed. False when there is nothing to show: the caller loads the scene itself.
    bool ShowBefore(int sceneBuildIndex);
    void Dismiss();
    bool shown() const { return overlay && overlay->activeInHierarchy(); }

    void Start() override;

private:
    int pendingScene_ = -1;
};
