#pragma once

#include "engine/Event.h"
#include "engine/Physics.h"
#include "engine/Ref.h"
#include "engine/Tween.h"

class RoadObject;

// Announces a contact: the touched object and the collider that entered it (none when an
// after-effect announces its own end).
using RoadObjectTrigger = engine::Event<RoadObject*, engine::BoxCollider*>;

// Anything other than a car that lies on the road. Its class says what it is; what a contact
// means is up to the subscribers of onContact.
class RoadObject : public engine::Behaviour {
public:
    bool movesInFlow = false;
    RoadObjectTrigger onContact;

    ~RoadObject() override = 0;

    bool MovesInFlow() const { return movesInFlow; }

    // One step towards -z for this frame.
    void MoveForward(float speed);

    void Awake() override;
    void OnTriggerEnter(engine::BoxCollider& other) override { OnContact(&other); }
    // Also called with no collider by an after-effect that ends.
    virtual void OnContact(engine::BoxCollider* other);

protected:
    engine::Ref<engine::TweenAnimator> tweenAnimator;
};

inline RoadObject::~RoadObject() = default;
