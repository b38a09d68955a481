/*
 * Looks up Player once at start, then each update copies only its x, if found.
 */
#include "player/CentralTarget.h"

#include "engine/World.h"

void CentralTarget::Start() {
    playerCarNode = world().Find("Player");
}

void CentralTarget::Update() {
    if (!playerCarNode) {
        return;
    }
    engine::Vec3 p = object().position();
    p.x = playerCarNode->position().x;
    object().SetPosition(p);
}
