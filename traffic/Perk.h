#pragma once

#include "traffic/RoadObject.h"

// A pick-up: anything that touches it consumes it.
class Perk : public RoadObject {
public:
    // Restarts the "rotate" animation; called every frame while the perk is on the road.
    void Animate();
    void OnContact(engine::BoxCollider* other) override;
};
