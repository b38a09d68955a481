#pragma once

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Physics.h"

// The volume of one grid block; it tells when the block has scrolled past the player.
class MatrixCollision : public engine::Behaviour {
public:
    engine::Event<> matrixCollision;
    static inline engine::Vec3 direction{-1.0f, 0.0f, 0.0f};
    engine::ObjectRef button;

    void MoveForward(float speed);
    void OnTriggerEnter(engine::BoxCollider& other) override;
};
