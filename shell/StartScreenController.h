#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/UI.h"

// The start screen's start button leads to the map selection.
class StartScreenController : public engine::Behaviour {
public:
    engine::Ref<engine::Button> startButton;

    void Start() override;
};
