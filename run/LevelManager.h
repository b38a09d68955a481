#pragma once

#include "engine/Behaviour.h"

// A map scene may carry one; it has no fields and takes no part in the rules.
class LevelManager : public engine::Behaviour {
public:
    void Start() override {}
    void Update() override {}
};
