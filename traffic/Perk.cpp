/*
 * Restarts the pick-up's animation and, on contact, tells the subscribers before switching the
 * object off.
 */
#include "traffic/Perk.h"

#include "engine/Object.h"

void Perk::Animate() {
    if (tweenAnimator) {
        tweenAnimator->Restart("rotate");
    }
}

void Perk::OnContact(engine::BoxCollider* other) {
    onContact.Raise(this, other);
    object().SetActive(false);
}
