/*
 * Gives road objects their common behaviour: a cached tween animator, scrolling scaled by frame
 * time, contacts passed to onContact.
 */
#include "traffic/RoadObject.h"

#include "engine/Object.h"
#include "engine/World.h"

void RoadObject::Awake() {
    tweenAnimator = object().Get<engine::TweenAnimator>();
}

void RoadObject::MoveForward(float speed) {
    object().MoveBackZ(speed * world().time().deltaTime);
}

void RoadObject::OnContact(engine::BoxCollider* other) {
    onContact.Raise(this, other);
}
