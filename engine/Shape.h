#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Math.h"

namespace engine {

enum class ShapeKind { Box, Cylinder, Sphere, Wedge };

// A rendered shape: a coloured solid of the given size around a local centre. Its world-space
// box is what the game measures (a car's body, for the lane width).
class Shape : public Behaviour {
public:
    ShapeKind kind = ShapeKind::Box;
    Vec3 size{1.0f};
    Vec3 center{0.0f};
    Color color;
    bool visible = true;
    // Shines by its own light: lamps and headlights read the same by night as by day.
    bool glow = false;

    Bounds bounds() const;
};

// A text drawn on a quad in the scene (a car's number).
class Label : public Behaviour {
public:
    std::string text;
    Color color;
    float height = 1.0f;
};

}  // namespace engine
