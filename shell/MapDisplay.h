#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/UI.h"

class ControlsHint;
class Map;

// The card of the map selection: name, description, preview, the lock and the play button.
class MapDisplay : public engine::Behaviour {
public:
    // Scene values.
    engine::Ref<engine::Text> mapName;
    engine::Ref<engine::Text> mapDescription;
    engine::Ref<engine::Image> mapImage;
    engine::Ref<engine::Button> playButton;
    engine::Ref<engine::Button> clearPreferencesButton;
    engine::ObjectRef lockOverlay;
    // The best level reached on the map, when the card has a label for it.
    engine::Ref<engine::Text> bestLevel;
    // Shown before the first map the player ever starts, when the scene has one.
    engine::Ref<ControlsHint> controlsHint;

    void DisplayMap(const Map& map);

private:
    void Play(int sceneId);
};
