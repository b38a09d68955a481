#pragma once

#include "engine/Routine.h"
#include "traffic/RoadObject.h"

// What an explosion leaves on the road for a moment. The projectile controller moves it with the
// road until it announces its end; the object itself goes once its visual effect is over.
class AfterEffect : public RoadObject {
public:
    // How long the explosion shows before the object is removed; at least the second the
    // controller follows it.
    float effectDuration = 1.5f;

    void DestroyAfter(float delay = 1.0f);
    engine::Routine DestroyAfterRoutine(float delay = 1.0f);

    void Start() override;
};
