#include "engine/EngineTypes.h"

#include <nlohmann/json.hpp>

#include "engine/Camera.h"
#include "engine/Feedback.h"
#include "engine/Physics.h"
#include "engine/UI.h"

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

namespace {

template <typename T>
TypeBuilder<T> AddWidget(TypeRegistry& registry, std::string name) {
    TypeBuilder<T> builder = registry.Add<T>(std::move(name));
    builder.Field("anchor", &Widget::anchor)
        .Field("offset", &Widget::offset)
        .Field("size", &Widget::size)
        .Field("stretch", &Widget::stretch)
        .Field("raycastTarget", &Widget::raycastTarget)
        .Field("order", &Widget::order);
    return builder;
}

}  // namespace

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

    AddWidget<Image>(registry, "Image")
        .Field("color", &Image::color)
        .Field("fillAmount", &Image::fillAmount)
        .Field("picture", &Image::picture);
    AddWidget<Text>(registry, "Text")
        .Field("text", &Text::text)
        .Field("color", &Text::color)
        .Field("fontSize", &Text::fontSize);
    AddWidget<Button>(registry, "Button")
        .Field("interactable", &Button::interactable)
        .Field("color", &Button::color)
        .Field("label", &Button::label)
        .Field("calls", &Button::calls);
    AddWidget<Slider>(registry, "Slider")
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("interactable", &Slider::interactable)
        .Field("value", &Slider::initialValue);
    AddWidget<Dropdown>(registry, "Dropdown")
        .Field("options", &Dropdown::options)
        .Field("interactable", &Dropdown::interactable);
    AddWidget<FollowerJoystick>(registry, "FollowerJoystick")
        .Field("handleRange", &FollowerJoystick::handleRange)
        .Field("deadZone", &FollowerJoystick::deadZone)
        .Field("keyboardAndGamepad", &FollowerJoystick::keyboardAndGamepad)
        .Field("handler", &FollowerJoystick::handler);
    registry.Add<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("minHorizontalFieldOfView", &Camera::minHorizontalFieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane);
    registry.Add<FeedbackPlayer>("FeedbackPlayer")
        .Field("shakeAmplitude", &FeedbackPlayer::shakeAmplitude)
        .Field("shakeDuration", &FeedbackPlayer::shakeDuration)
        .Field("flashColor", &FeedbackPlayer::flashColor)
        .Field("flashDuration", &FeedbackPlayer::flashDuration);
}

}  // namespace engine
