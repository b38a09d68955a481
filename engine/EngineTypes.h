#pragma once

#include "engine/Shape.h"
#include "engine/TypeRegistry.h"

namespace engine {

template <>
struct EnumNames<ShapeKind> {
    static constexpr std::array<std::pair<std::string_view, ShapeKind>, 4> members{{
        {"Box", ShapeKind::Box},
        {"Cylinder", ShapeKind::Cylinder},
        {"Sphere", ShapeKind::Sphere},
        {"Wedge", ShapeKind::Wedge},
    }};
};

// Makes the engine's own behaviours (volumes, bodies, shapes, labels) readable from content.
void RegisterEngineTypes(TypeRegistry& registry);

}  // namespace engine
