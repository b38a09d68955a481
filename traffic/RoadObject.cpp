#include "traffic/RoadObject.h"

#include "engine/Object.h"
#include "engine/World.h"

void RoadObject::Awake() {
    tweenAnimator = object().Get<engine::TweenAnimator>();
}

void RoadObject::MoveForward(float speed) {
    engine::Vec3 p = object().position();
    p.z -= speed * world().time().deltaTime;
    object().SetPosition(p);
}

void RoadObject::OnContact(engine::BoxCollider* other) {
    onContact.Raise(this, other);
}
