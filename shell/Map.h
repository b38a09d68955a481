#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Color.h"

// One selectable map, as the designers describe it. It carries data only.
class Map : public engine::Behaviour {
public:
    // Position in the unlock order: the map opens once the map before it has been won.
    int mapIndex = 0;
    std::string mapName;
    std::string mapDescription;
    // The display always colours the name by the lock, so this is never seen.
    engine::Color nameColor;
    // A content path of the preview picture.
    std::string mapImage;
    // Build index of the map's scene.
    int SceneID = 2;
};
