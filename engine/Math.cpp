#include "engine/Math.h"

#include <glm/gtx/euler_angles.hpp>

namespace engine {

Quat EulerDegrees(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
           glm::angleAxis(r.z, Vec3(0, 0, 1));
}

Vec3 ToEulerDegrees(const Quat& rotation) {
    float y = 0, x = 0, z = 0;
    glm::extractEulerAngleYXZ(glm::mat4_cast(rotation), y, x, z);
    Vec3 degrees = glm::degrees(Vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        if (degrees[i] < 0.0f) {
            degrees[i] += 360.0f;
        }
    }
    return degrees;
}

Bounds TransformBox(const Mat4& m, const Vec3& center, const Vec3& size) {
    const Vec3 c = Vec3(m * glm::vec4(center, 1.0f));
    const Vec3 h = size * 0.5f;
    // Each world extent is the sum of the absolute projections of the box's half axes.
    Vec3 extent(0.0f);
    for (int axis = 0; axis < 3; ++axis) {
        extent += glm::abs(Vec3(m[axis])) * h[axis];
    }
    return {c - extent, c + extent};
}

}  // namespace engine

namespace engine {

Bounds TransformBox(const Vec3& position, const Quat& rotation, const Vec3& scale,
                    const Vec3& center, const Vec3& size) {
    // Most volumes are never turned; for them the rotation below changes nothing, bit for bit.
    if (rotation.x == 0.0f && rotation.y == 0.0f && rotation.z == 0.0f && rotation.w == 1.0f) {
        const Vec3 c = position + scale * center;
        const Vec3 extent = glm::abs(scale * size) * 0.5f;
        return {c - extent, c + extent};
    }
    const Vec3 c = position + rotation * (scale * center);
    const glm::mat3 r = glm::mat3_cast(rotation);
    const Vec3 h = glm::abs(scale * size) * 0.5f;
    const Vec3 extent = glm::abs(r[0]) * h.x + glm::abs(r[1]) * h.y + glm::abs(r[2]) * h.z;
    return {c - extent, c + extent};
}

}  // namespace engine
