#include "engine/EngineTypes.h"

#include "engine/Physics.h"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
    registry.Add<BoxCollider>("BoxCollider")
        .Field("size", &BoxCollider::size)
        .Field("center", &BoxCollider::center);
    registry.Add<Body>("Body")
        .Field("mass", &Body::mass)
        .Field("velocity", &Body::velocity)
        .Field("isKinematic", &Body::isKinematic);
    registry.Add<Shape>("Shape")
        .Field("kind", &Shape::kind)
        .Field("size", &Shape::size)
        .Field("center", &Shape::center)
        .Field("color", &Shape::color)
        .Field("visible", &Shape::visible);
    registry.Add<Label>("Label")
        .Field("text", &Label::text)
        .Field("color", &Label::color)
        .Field("height", &Label::height);
}

}  // namespace engine
