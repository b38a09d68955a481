/*
 * Scrolls a roadside tile by the road speed scaled with frame time, and sends it back to a marker
 * once it touches the recycling volume. Without a GameManager the tile stands still.
 */
#include "traffic/Environement.h"

#include "engine/World.h"
#include "player/PlayerController.h"
#include "run/GameManager.h"

void Environement::Start() {
    gameManager = GameManager::Instance();
    playerController = PlayerController::Instance();
}

void Environement::Update() {
    if (!gameManager) {
        return;
    }
    const engine::Vec3 p = object().position();
    const float d =
        gameManager->Speed() * gameManager->GlobalSpeedMultiplier() * world().time().deltaTime;
    // Never more than a unit a frame, so a tile cannot jump over its recycling volume.
    const float step = d >= 1.0f ? 1.0f : d;
    object().SetPosition({p.x, p.y, p.z - step});
}

void Environement::OnTriggerEnter(engine::BoxCollider& other) {
    if (other.object().tag() != triggerTag) {
        return;
    }
    engine::Object* parent = object().parent();
    engine::Object* start = parent ? parent->Find("StartPosition") : nullptr;
    if (!start) {
        return;
    }
    const auto* volume = object().Get<engine::BoxCollider>();
    const float halfLength = volume ? volume->size().z * 0.5f : 0.0f;
    const engine::Vec3 s = start->position();
    // Half the length is added so that the near edge meets the marker: a tile 40 long with its
    // marker at z 100 is centred on 120 and covers 100 to 140.
    object().SetPosition({s.x, 0.0f, s.z + halfLength});
}
