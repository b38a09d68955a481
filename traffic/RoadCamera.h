#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

// Frames the map's camera on the road for the screen's shape, again whenever the shape changes:
// on a portrait screen the horizon stands high, the approach fills the screen, every lane is in
// view at the player's car, which sits in the lower part with room for the thumbs below it; on a
// landscape screen the road keeps to the middle of the bottom edge, so the controls stand beside
// it. It sets its camera's position, pitch, field of view and fog shift.
class RoadCamera : public engine::Behaviour {
public:
    // Scene values.
    float roadHalfWidth = 12.5f;  // the outer lane edge, with a margin
    // Where the far horizon and the player's car stand, in screen heights from the middle
    // (1 the top edge, -1 the bottom).
    float portraitHorizon = 0.62f;
    float portraitPlayer = -0.45f;
    float portraitFieldOfView = 85.0f;
    float landscapeHorizon = 0.5f;
    float landscapePlayer = -0.45f;
    float landscapeFieldOfView = 60.0f;
    // The share of the width the road takes at the bottom edge of a landscape screen.
    float landscapeRoadWidth = 0.5f;
    // The distance from the camera to the player's car the fog was set for.
    float designedDistance = 14.2f;

    struct Framing {
        engine::Vec3 position{0.0f};
        float pitch = 0.0f;  // degrees, down
        float fieldOfView = 60.0f;
        float fogShift = 0.0f;
    };
    // The framing for a screen of this aspect (width over height), the player's car at the origin.
    Framing Frame(float aspect) const;

    void Start() override;
    void Update() override;

private:
    void Apply();

    engine::Vec2 framedFor_{0.0f};
};
