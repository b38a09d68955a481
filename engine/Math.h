#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline Quat IdentityRotation() {
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Rotation from angles in degrees about x, then y, then z applied as z, x, y (the usual
// order for a car's yaw and a wheel's roll).
Quat EulerDegrees(const Vec3& degrees);
Vec3 ToEulerDegrees(const Quat& rotation);

// An axis-aligned box in world space.
struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};

    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    bool Intersects(const Bounds& other) const {
        return min.x <= other.max.x && max.x >= other.min.x && min.y <= other.max.y &&
               max.y >= other.min.y && min.z <= other.max.z && max.z >= other.min.z;
    }
    static Bounds FromCenterSize(const Vec3& center, const Vec3& size) {
        return {center - size * 0.5f, center + size * 0.5f};
    }
};

// The world-space box around a local box under a transform.
Bounds TransformBox(const Mat4& localToWorld, const Vec3& center, const Vec3& size);
Bounds TransformBox(const Vec3& position, const Quat& rotation, const Vec3& scale,
                    const Vec3& center, const Vec3& size);

}  // namespace engine
