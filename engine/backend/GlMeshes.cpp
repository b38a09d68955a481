/*
 * Builds unit solids around the origin as indexed triangles, wound counter-clockwise seen from
 * outside. Flat-sided shapes go through AddFace, which derives the normal from the corner order;
 * the cylinder and sphere compute their normals from angles and stitch rings of vertices by index
 * arithmetic. Indices are 16-bit, so a mesh can address at most 65536 vertices.
 */
#include "engine/backend/GlMeshes.h"

#include <cmath>
#include <numbers>

#include <glm/glm.hpp>

namespace engine {
namespace {

void AddVertex(MeshData& mesh, glm::vec3 p, glm::vec3 n) {
    mesh.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
}

// A flat polygon, its corners counter-clockwise seen from outside.
void AddFace(MeshData& mesh, std::initializer_list<glm::vec3> corners) {
    // The first three corners fix the plane, so they must not lie on one line, and the polygon
    // must be flat and convex for the fan below.
    const auto* c = corners.begin();
    const glm::vec3 n = glm::normalize(glm::cross(c[1] - c[0], c[2] - c[0]));
    // Taken before the corners are added, so it is the index of this face's first one. Faces share
    // no vertices, which keeps their edges hard.
    const auto first = static_cast<uint16_t>(mesh.vertices.size());
    for (const glm::vec3& p : corners) {
        AddVertex(mesh, p, n);
    }
    // A fan from the first corner: four corners starting at index 8 give 8, 9, 10 and 8, 10, 11.
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
        mesh.indices.insert(mesh.indices.end(), {first, static_cast<uint16_t>(first + i),
                                                 static_cast<uint16_t>(first + i + 1)});
    }
}

}  // namespace

MeshData BuildBox() {
    MeshData m;
    const float h = 0.5f;
    AddFace(m, {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}});      // +z
    AddFace(m, {{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}});  // -z
    AddFace(m, {{h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}});      // +x
    AddFace(m, {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}});  // -x
    AddFace(m, {{-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}});      // +y
    AddFace(m, {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}});  // -y
    return m;
}

// Needs at least 3 segments to enclose a volume. The mesh has 4 * segments + 6 vertices: 38 for 8
// segments, 18 on the side and 10 for each cap.
MeshData BuildCylinder(int segments) {
    MeshData m;
    const float tau = 2.0f * std::numbers::pi_v<float>;
    const auto at = [&](int i) {
        const float a = tau * static_cast<float>(i) / static_cast<float>(segments);
        return glm::vec2(std::cos(a) * 0.5f, std::sin(a) * 0.5f);
    };
    // The side, with smooth normals.
    for (int i = 0; i <= segments; ++i) {
        // The last step repeats the first position, so the quads below need no wrap-around index.
        const glm::vec2 p = at(i);
        const glm::vec3 n = glm::normalize(glm::vec3(p.x, 0.0f, p.y));
        AddVertex(m, {p.x, -0.5f, p.y}, n);
        AddVertex(m, {p.x, 0.5f, p.y}, n);
    }
    for (int i = 0; i < segments; ++i) {
        // Vertices come in bottom and top pairs, so b is the bottom at step i and b + 2 the bottom
        // at the next. For i = 3 the quad uses 6, 7, 8 and 9.
        const auto b = static_cast<uint16_t>(i * 2);
        m.indices.insert(m.indices.end(),
                         {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                          static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1),
                          static_cast<uint16_t>(b + 3)});
    }
    // The two caps as fans around their centres.
    for (const float y : {0.5f, -0.5f}) {
        // The caps repeat the rim's positions because their normals point along y, while the
        // side's point outwards.
        const auto centre = static_cast<uint16_t>(m.vertices.size());
        AddVertex(m, {0.0f, y, 0.0f}, {0.0f, y * 2.0f, 0.0f});
        for (int i = 0; i <= segments; ++i) {
            const glm::vec2 p = at(i);
            AddVertex(m, {p.x, y, p.y}, {0.0f, y * 2.0f, 0.0f});
        }
        for (int i = 0; i < segments; ++i) {
            const auto a = static_cast<uint16_t>(centre + 1 + i);
            const auto b = static_cast<uint16_t>(a + 1);
            // The angle turns from +x towards +z, which is clockwise seen from above, so the upper
            // cap swaps a and b to face up.
            if (y > 0.0f) {
                m.indices.insert(m.indices.end(), {centre, b, a});
            } else {
                m.indices.insert(m.indices.end(), {centre, a, b});
            }
        }
    }
    return m;
}

MeshData BuildSphere(int slices, int stacks) {
    MeshData m;
    const float pi = std::numbers::pi_v<float>;
    // Rings run from the top pole to the bottom one. Each pole is a full ring of vertices at one
    // point, and each ring repeats its first position at the end.
    for (int s = 0; s <= stacks; ++s) {
        const float phi = pi * static_cast<float>(s) / static_cast<float>(stacks);
        for (int i = 0; i <= slices; ++i) {
            const float theta = 2.0f * pi * static_cast<float>(i) / static_cast<float>(slices);
            const glm::vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi),
                              std::sin(phi) * std::sin(theta));
            AddVertex(m, n * 0.5f, n);
        }
    }
    // One ring's vertex count, seam included: with 8 slices, a + 9 lies directly below a.
    const int row = slices + 1;
    for (int s = 0; s < stacks; ++s) {
        for (int i = 0; i < slices; ++i) {
            const auto a = static_cast<uint16_t>(s * row + i);
            const auto b = static_cast<uint16_t>(a + row);
            // At the poles one of the quad's two triangles has no area; it is left out, as a
            // rasteriser would still set it up.
            if (s > 0) {
                m.indices.insert(m.indices.end(), {a, static_cast<uint16_t>(a + 1), b});
            }
            if (s < stacks - 1) {
                m.indices.insert(m.indices.end(),
                                 {b, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(b + 1)});
            }
        }
    }
    return m;
}

MeshData BuildWedge() {
    MeshData m;
    const float h = 0.5f;
    const glm::vec3 lf{-h, -h, h}, rf{h, -h, h}, tf{0.0f, h, h};
    const glm::vec3 lb{-h, -h, -h}, rb{h, -h, -h}, tb{0.0f, h, -h};
    // Front and back triangles, the two slopes, then the base. The slopes' normals lean upwards:
    // the right one is about (0.89, 0.45, 0).
    AddFace(m, {lf, rf, tf});
    AddFace(m, {rb, lb, tb});
    AddFace(m, {rf, rb, tb, tf});
    AddFace(m, {lb, lf, tf, tb});
    AddFace(m, {lb, rb, rf, lf});
    return m;
}

MeshData BuildGroundQuad() {
    MeshData m;
    // This corner order makes AddFace's cross product point to +y.
    AddFace(m,
            {{-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, -0.5f}});
    return m;
}

}  // namespace engine
