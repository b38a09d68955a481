#pragma once

#include <cstdint>
#include <vector>

namespace engine {

struct MeshVertex {
    float position[3];
    float normal[3];
};

// A solid of unit size around the origin, as triangles with flat or smooth normals.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
};

MeshData BuildBox();
// Standing on y: a disc of diameter 1 at y = ±0.5.
MeshData BuildCylinder(int segments);
MeshData BuildSphere(int slices, int stacks);
// A ridge along z: a triangle in x-y with its peak at the top middle, extruded from z -0.5 to 0.5.
MeshData BuildWedge();
// A square in x-z of side 1, facing up (the shadows' blob).
MeshData BuildGroundQuad();

}  // namespace engine
