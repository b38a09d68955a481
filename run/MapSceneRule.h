#pragma once

#include "engine/Content.h"

namespace powerlane {

// What a map scene must hold (content/README.md says it to designers): exactly one run manager
// (GameManager) that knows the player's car, one player (PlayerController) and one traffic
// generator (CarsGenerator). A scene is a map when it has a run manager and a player or traffic;
// any other (a menu, a bench's field of traffic) holds no rule.
void CheckMapScene(const engine::SceneDesc& scene,
                   const std::function<void(const engine::ContentError&)>& report);

}  // namespace powerlane
