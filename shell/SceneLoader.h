#pragma once

#include "engine/Behaviour.h"

// Lets a menu's buttons load a scene by its build index.
class SceneLoader : public engine::Behaviour {
public:
    void LoadScene(int buildIndex);
};
