#include "traffic/MatrixCollision.h"

#include "engine/World.h"

void MatrixCollision::MoveForward(float speed) {
    engine::Vec3 p = object().position();
    p.z -= speed * world().time().deltaTime;
    object().SetPosition(p);
}

void MatrixCollision::OnTriggerEnter(engine::BoxCollider& other) {
    if (other.object().CompareTag("MatrixTrigger")) {
        matrixCollision.Raise();
    }
}
