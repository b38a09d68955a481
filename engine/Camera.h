#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {

class World;

// A perspective camera looking along its object's forward axis. The screen size is the input
// model's; screen points are in pixels with the origin at the bottom left.
class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    // On a narrow screen the view widens until it is at least this wide (degrees; 0: never), so a
    // portrait phone sees as much of the road's width as a landscape one.
    float minHorizontalFieldOfView = 0.0f;
    // How much farther than the renderer's own distances the fog starts and ends: a camera set
    // further back keeps the road's look.
    float fogShift = 0.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;

    // The first active camera on an object tagged "MainCamera", else the first active camera.
    static Camera* Main(const World& world);

    // screen.z is the distance from the camera along its forward axis.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    // z of the result is the distance in front of the camera (negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world) const;

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
    float aspect() const;
    // The vertical field of view in use: `fieldOfView`, or wider where the screen is narrow.
    float verticalFieldOfView() const;
};

}  // namespace engine
