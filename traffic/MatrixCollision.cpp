/*
 * Scrolls the block's volume towards -z and raises matrixCollision when a collider tagged
 * MatrixTrigger enters it.
 */
#include "traffic/MatrixCollision.h"

#include "engine/World.h"

void MatrixCollision::MoveForward(float speed) {
    object().MoveBackZ(speed * world().time().deltaTime);
}

void MatrixCollision::OnTriggerEnter(engine::BoxCollider& other) {
    if (other.object().CompareTag("MatrixTrigger")) {
        matrixCollision.Raise();
    }
}
