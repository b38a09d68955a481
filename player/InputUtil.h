#pragma once

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/Math.h"

class InputUtil : public engine::Behaviour {
public:
    // The world point under a screen point, on the camera's near plane.
    static engine::Vec3 ScreenToWorld(const engine::Camera& camera, engine::Vec2 position) {
        return camera.ScreenToWorldPoint({position.x, position.y, camera.nearClipPlane});
    }
};
