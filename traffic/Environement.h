#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Physics.h"
#include "engine/Ref.h"

class GameManager;
class PlayerController;

// One roadside scenery tile. It scrolls with the road, at most one unit per frame, and jumps back
// to the "StartPosition" marker beside it when it touches the volume tagged triggerTag.
class Environement : public engine::Behaviour {
public:
    float speed = 0.0f;  // not read: tiles move at the road's speed
    std::string triggerTag;
    engine::Vec3 direction{0.0f, 0.0f, -1.0f};  // not read: tiles always move along -z
    float smoothFactor = 2.0f;                  // not read

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::BoxCollider& other) override;

private:
    engine::Ref<GameManager> gameManager;
    engine::Ref<PlayerController> playerController;
};
