/*
 * Fills the map card from a Map and decides whether it can be played. DisplayMap writes the texts
 * and picture, compares the saved progress with the map's index, and binds the play button to
 * Play, which lets the controls hint step in before the scene loads. Widgets the scene leaves out
 * are skipped.
 */
#include "shell/MapDisplay.h"

#include <fmt/format.h>

#include "core/Log.h"
#include "engine/Preferences.h"
#include "engine/World.h"
#include "shell/BestLevel.h"
#include "shell/ControlsHint.h"
#include "shell/Map.h"

namespace {

constexpr engine::Color kOpenName{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color kLockedName{0.5f, 0.5f, 0.5f, 1.0f};

}  // namespace

void MapDisplay::DisplayMap(const Map& map) {
    if (mapName) {
        mapName->text = map.mapName;
    }
    if (mapDescription) {
        mapDescription->text = map.mapDescription;
    }
    if (mapImage) {
        mapImage->picture = map.mapImage;
    }
    // With nothing saved, progress is 2: map index 0 is open (2 < 2 fails) and index 1 is locked
    // (2 < 3).
    const int progress = world().preferences().GetInt("currentScene", 2);
    const bool locked = progress < map.mapIndex + 2;
    if (lockOverlay) {
        lockOverlay->SetActive(locked);
    }
    if (playButton) {
        playButton->interactable = !locked;
    }
    if (mapName) {
        mapName->color = locked ? kLockedName : kOpenName;
    }
    if (bestLevel) {
        const int best = BestLevel::Read(world().preferences(), map.SceneID);
        bestLevel->text = best < 1 ? std::string("No best yet")
                                   : fmt::format("Best: {}", BestLevel::Number(best));
        bestLevel->color = locked ? kLockedName : kOpenName;
    }
    if (!playButton) {
        return;
    }
    // The card is reused, so the previous map's listener must go or a click would start that map
    // too.
    playButton->RemoveAllListeners();
    Global::Log::MyCyanLog(fmt::format("MapDisplay: {0}", map.SceneID));
    // Copied so that the listener does not hold on to the Map reference after this call.
    const int sceneId = map.SceneID;
    playButton->onClick.Subscribe([this, sceneId] { Play(sceneId); });
}

void MapDisplay::Play(int sceneId) {
    if (controlsHint && controlsHint->ShowBefore(sceneId)) {
        return;
    }
    world().LoadScene(sceneId);
}
