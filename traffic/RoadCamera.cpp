#include "traffic/RoadCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace {

// The car's body and the road's top, above which the camera's height is measured.
constexpr float kRoadTop = 0.5f;
constexpr float kCarMiddle = 0.9f;

}  // namespace

RoadCamera::Framing RoadCamera::Frame(float aspect) const {
    const bool portrait = aspect < 1.0f;
    const float horizon = portrait ? portraitHorizon : landscapeHorizon;
    const float player = portrait ? portraitPlayer : landscapePlayer;
    const float fov = portrait ? portraitFieldOfView : landscapeFieldOfView;
    const float t = std::tan(glm::radians(fov) * 0.5f);
    const float pitch = std::atan(horizon * t);
    // The road is fitted to the width at one row of the screen: the car's on a portrait screen,
    // the bottom edge on a landscape one, where the controls stand.
    const float row = portrait ? player : -1.0f;
    const float fill = portrait ? 0.95f : landscapeRoadWidth;
    const float rowBelow = std::atan(-row * t);
    const float depth = roadHalfWidth / (fill * aspect * t);
    const float along = depth / std::cos(rowBelow);
    const float height = kRoadTop + along * std::sin(pitch + rowBelow);
    // Then the camera slides back or forth until the car stands at its row.
    const float carBelow = pitch + std::atan(-player * t);
    const float back = (height - kCarMiddle) / std::tan(carBelow);
    Framing f;
    f.position = {0.0f, height, -back};
    f.pitch = glm::degrees(pitch);
    f.fieldOfView = fov;
    f.fogShift = std::max(0.0f, std::hypot(height - kCarMiddle, back) - designedDistance);
    return f;
}

void RoadCamera::Start() {
    Apply();
}

void RoadCamera::Update() {
    if (world().input().screenSize() != framedFor_) {
        Apply();
    }
}

void RoadCamera::Apply() {
    const engine::Vec2 screen = world().input().screenSize();
    engine::Camera* camera = object().Get<engine::Camera>();
    if (!camera || screen.x <= 0.0f || screen.y <= 0.0f) {
        return;
    }
    framedFor_ = screen;
    const Framing f = Frame(screen.x / screen.y);
    object().SetPosition(f.position);
    object().SetEulerAngles({f.pitch, 0.0f, 0.0f});
    camera->fieldOfView = f.fieldOfView;
    camera->minHorizontalFieldOfView = 0.0f;
    camera->fogShift = f.fogShift;
}
