#pragma once

#include "engine/Behaviour.h"

// Lets a menu's buttons load a scene by its build index. Esc (a gamepad's back) closes the
// settings panel when it is open, and otherwise goes back to `backScene` when the menu has one.
class SceneLoader : public engine::Behaviour {
public:
    int backScene = -1;

    void LoadScene(int buildIndex);

    void Update() override;
};
