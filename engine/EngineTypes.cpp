#include "engine/EngineTypes.h"

#include <nlohmann/json.hpp>

#include "engine/Physics.h"

namespace engine {

void FieldReader<Tween>::Read(Tween& out, const nlohmann::json& v, ReadContext& ctx) {
    if (!v.is_object()) {
        ctx.Fail("expected a tween object");
    }
    out = Tween{};
    for (const auto& [key, value] : v.items()) {
        if (key == "id") {
            FieldReader<std::string>::Read(out.id, value, ctx);
        } else if (key == "kind") {
            FieldReader<TweenKind>::Read(out.kind, value, ctx);
        } else if (key == "amount") {
            FieldReader<Vec3>::Read(out.amount, value, ctx);
        } else if (key == "duration") {
            FieldReader<float>::Read(out.duration, value, ctx);
        } else if (key == "delay") {
            FieldReader<float>::Read(out.delay, value, ctx);
        } else if (key == "ease") {
            FieldReader<Ease>::Read(out.ease, value, ctx);
        } else if (key == "loops") {
            FieldReader<int>::Read(out.loops, value, ctx);
        } else if (key == "yoyo") {
            FieldReader<bool>::Read(out.yoyo, value, ctx);
        } else if (key == "vibrato") {
            FieldReader<int>::Read(out.vibrato, value, ctx);
        } else if (key == "autoPlay") {
            FieldReader<bool>::Read(out.autoPlay, value, ctx);
        } else {
            ctx.Fail("a tween has no field \"" + key + "\"");
        }
    }
    if (out.id.empty()) {
        ctx.Fail("every tween needs an id");
    }
}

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
    registry.Add<TweenAnimator>("TweenAnimator").Field("tweens", &TweenAnimator::tweens);
    registry.Add<Label>("Label")
        .Field("text", &Label::text)
        .Field("color", &Label::color)
        .Field("height", &Label::height);
}

}  // namespace engine
