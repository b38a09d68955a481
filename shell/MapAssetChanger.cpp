/*
 * Hands one map at a time to the display: the first on waking, then whichever the index reaches as
 * the buttons step it.
 */
#include "shell/MapAssetChanger.h"

#include "engine/Console.h"
#include "shell/Map.h"
#include "shell/MapDisplay.h"

void MapAssetChanger::Awake() {
    if (mapDisplay && !mapAssets.empty() && mapAssets.front()) {
        mapDisplay->DisplayMap(*mapAssets.front());
    }
}

void MapAssetChanger::ChangeMapView(int step) {
    const int last = static_cast<int>(mapAssets.size()) - 1;
    currentIndex += step;
    // With four maps, 0 - 1 becomes 3 and 3 + 1 becomes 0.
    if (currentIndex < 0) {
        currentIndex = last;
    } else if (currentIndex > last) {
        currentIndex = 0;
    }
    if (!mapDisplay) {
        engine::Console::Error("Map Display reference is not set!");
        return;
    }
    Show();
}

void MapAssetChanger::Show() {
    // Catches an empty list, for which the wrapping above can leave -1 or 0.
    if (currentIndex < 0 || currentIndex >= static_cast<int>(mapAssets.size())) {
        return;
    }
    if (const Map* map = mapAssets[currentIndex].get()) {
        mapDisplay->DisplayMap(*map);
    }
}
