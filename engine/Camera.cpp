#include "engine/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

// Asked every frame by the renderer and the game; the list is reused so asking allocates nothing.
Camera* Camera::Main(const World& world) {
    static std::vector<Camera*> cameras;
    cameras.clear();
    world.FindObjectsOfType(cameras);
    for (Camera* c : cameras) {
        if (c->object().CompareTag("MainCamera")) {
            return c;
        }
    }
    return cameras.empty() ? nullptr : cameras.front();
}

float Camera::aspect() const {
    const Vec2 screen = world().input().screenSize();
    return screen.y > 0.0f ? screen.x / screen.y : 1.0f;
}

float Camera::verticalFieldOfView() const {
    if (minHorizontalFieldOfView <= 0.0f) {
        return fieldOfView;
    }
    const float halfWide =
        std::tan(glm::radians(std::min(minHorizontalFieldOfView, 170.0f)) * 0.5f);
    const float needed = glm::degrees(2.0f * std::atan(halfWide / aspect()));
    return std::max(fieldOfView, needed);
}

// Left-handed, as the objects are: with +z forward and +y up, +x (the object's right) must come
// out on the right of the screen, where the right-handed lookAt would mirror it.
Mat4 Camera::ViewMatrix() const {
    const Object& o = object();
    const Vec3 eye = o.position();
    return glm::lookAtLH(eye, eye + o.forward(), o.up());
}

Mat4 Camera::ProjectionMatrix() const {
    return glm::perspectiveLH_NO(glm::radians(verticalFieldOfView()), aspect(), nearClipPlane,
                                 farClipPlane);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const Object& o = object();
    const Vec2 size = world().input().screenSize();
    const float halfHeight = std::tan(glm::radians(verticalFieldOfView()) * 0.5f) * screen.z;
    const float ndcX = size.x > 0.0f ? screen.x / size.x * 2.0f - 1.0f : 0.0f;
    const float ndcY = size.y > 0.0f ? screen.y / size.y * 2.0f - 1.0f : 0.0f;
    return o.position() + o.forward() * screen.z + o.right() * (ndcX * halfHeight * aspect()) +
           o.up() * (ndcY * halfHeight);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& point) const {
    const Object& o = object();
    const Vec2 size = world().input().screenSize();
    const Vec3 local = point - o.position();
    const float depth = glm::dot(local, o.forward());
    // A point in the camera's own plane has no screen position; keep the numbers finite.
    constexpr float kTiny = 1e-6f;
    const float d = std::abs(depth) < kTiny ? std::copysign(kTiny, depth) : depth;
    const float halfHeight = std::tan(glm::radians(verticalFieldOfView()) * 0.5f) * d;
    const float ndcX = glm::dot(local, o.right()) / (halfHeight * aspect());
    const float ndcY = glm::dot(local, o.up()) / halfHeight;
    return {(ndcX + 1.0f) * 0.5f * size.x, (ndcY + 1.0f) * 0.5f * size.y, depth};
}

}  // namespace engine
