#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Ref.h"

class Map;
class MapDisplay;

// Pages through the maps on the selection's card, one at a time, wrapping at both ends.
class MapAssetChanger : public engine::Behaviour {
public:
    // Scene values.
    std::vector<engine::Ref<Map>> mapAssets;
    engine::Ref<MapDisplay> mapDisplay;
    int currentIndex = 0;

    // Bound to the previous and next buttons with their steps.
    void ChangeMapView(int step);

    void Awake() override;

private:
    void Show();
};
