/*
 * Computes a shape's world box by transforming its local box.
 */
#include "engine/Shape.h"

#include "engine/Object.h"

namespace engine {

Bounds Shape::bounds() const {
    return TransformBox(object().localToWorld(), center, size);
}

}  // namespace engine
