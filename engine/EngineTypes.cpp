/*
 * Tells the type registry which engine behaviours content may use, under which key each registered
 * member is read and, for many numbers, within which limits. RegisterEngineTypes adds plain
 * behaviours straight to the registry and sends widgets through AddWidget, which puts the shared
 * layout fields on first. The key strings are what content files spell, so renaming a member
 * leaves content working while changing a string does not. Tweens get no entry of their own here:
 * they are read as part of TweenAnimator's list, by a dedicated reader that takes each one apart
 * key by key.
 */
#include "engine/EngineTypes.h"

#include <nlohmann/json.hpp>

#include "engine/Atmosphere.h"
#include "engine/Camera.h"
#include "engine/Feedback.h"
#include "engine/MenuNavigator.h"
#include "engine/Physics.h"
#include "engine/UI.h"

namespace engine {

namespace {

// Reads one member under its own limits by lending the reader a different range. ctx.range is a
// pointer and here points at this function's own parameter, so the earlier pointer is put back
// after the read; left in place, it would dangle for later reads through the same context.
template <typename M>
void ReadInRange(M& out, const nlohmann::json& v, ReadContext& ctx, Range range) {
    const Range* fieldRange = ctx.range;
    ctx.range = &range;
    FieldReader<M>::Read(out, v, ctx);
    ctx.range = fieldRange;
}

}  // namespace

void FieldReader<Tween>::Read(Tween& out, const nlohmann::json& v, ReadContext& ctx) {
    if (!v.is_object()) {
        ctx.Fail("expected a tween object");
    }
    // Starts from the defaults, so a key left out of the object gives the default value and
    // nothing survives from what the caller had in out.
    out = Tween{};
    for (const auto& [key, value] : v.items()) {
        if (key == "id") {
            FieldReader<std::string>::Read(out.id, value, ctx);
        } else if (key == "kind") {
            FieldReader<TweenKind>::Read(out.kind, value, ctx);
        } else if (key == "amount") {
            ReadInRange(out.amount, value, ctx, kTweenAmountRange);
        } else if (key == "duration") {
            ReadInRange(out.duration, value, ctx, kTweenSecondsRange);
        } else if (key == "delay") {
            ReadInRange(out.delay, value, ctx, kTweenSecondsRange);
        } else if (key == "ease") {
            FieldReader<Ease>::Read(out.ease, value, ctx);
        } else if (key == "loops") {
            ReadInRange(out.loops, value, ctx, kTweenLoopsRange);
        } else if (key == "yoyo") {
            FieldReader<bool>::Read(out.yoyo, value, ctx);
        } else if (key == "vibrato") {
            ReadInRange(out.vibrato, value, ctx, kTweenVibratoRange);
        } else if (key == "autoPlay") {
            FieldReader<bool>::Read(out.autoPlay, value, ctx);
        } else {
            // An unknown key is a failure rather than ignored, so a misspelt "dely" does not
            // silently leave the default delay.
            ctx.Fail("a tween has no field \"" + key + "\"");
        }
    }
    // Checked after the loop because the id may come anywhere among the keys; an id written as an
    // empty string fails as well.
    if (out.id.empty()) {
        ctx.Fail("every tween needs an id");
    }
}

namespace {

// Registers a widget type with the fields inherited from Widget and hands back the builder, so the
// caller can chain the type's own fields onto the same entry. A field added here reaches all the
// widget types registered below, so its key should differ from the ones they add themselves.
template <typename T>
TypeBuilder<T> AddWidget(TypeRegistry& registry, std::string name) {
    TypeBuilder<T> builder = registry.Add<T>(std::move(name));
    builder.Field("anchor", &Widget::anchor, Range{0, 1})
        .Field("offset", &Widget::offset, Range{-10000, 10000})
        .Field("size", &Widget::size, Range{0, 10000})
        .Field("stretch", &Widget::stretch)
        .Field("landscapeScale", &Widget::landscapeScale, Range{0.25, 4})
        .Field("landscapeAnchor", &Widget::landscapeAnchor, Range{-1, 1})
        .Field("landscapeOffset", &Widget::landscapeOffset, Range{-10000, 10000})
        .Field("landscapeSize", &Widget::landscapeSize, Range{-1, 10000})
        .Field("raycastTarget", &Widget::raycastTarget)
        .Field("order", &Widget::order, Range{-1000, 1000});
    return builder;
}

}  // namespace

void RegisterEngineTypes(TypeRegistry& registry) {
    registry.Add<BoxCollider>("BoxCollider")
        .Field("size", &BoxCollider::size_, Range{0, 10000})
        .Field("center", &BoxCollider::center_, Range{-10000, 10000});
    // The mass limit starts at 0.001 rather than 0, which keeps zero, a mass with no finite
    // inverse, out of the range.
    registry.Add<Body>("Body")
        .Field("mass", &Body::mass, Range{0.001, 10000})
        .Field("velocity", &Body::velocity, Range{-10000, 10000})
        .Field("isKinematic", &Body::isKinematic);
    registry.Add<Shape>("Shape")
        .Field("kind", &Shape::kind)
        .Field("size", &Shape::size, Range{0, 10000})
        .Field("center", &Shape::center, Range{-10000, 10000})
        .Field("color", &Shape::color)
        .Field("visible", &Shape::visible)
        .Field("glow", &Shape::glow);
    registry.Add<TweenAnimator>("TweenAnimator").Field("tweens", &TweenAnimator::tweens);
    registry.Add<MenuNavigator>("MenuNavigator");
    registry.Add<Label>("Label")
        .Field("text", &Label::text)
        .Field("color", &Label::color)
        .Field("height", &Label::height, Range{0, 100});

    AddWidget<Image>(registry, "Image")
        .Field("color", &Image::color)
        .Field("fillAmount", &Image::fillAmount, Range{0, 1})
        .Field("picture", &Image::picture)
        .Field("form", &Image::form);
    AddWidget<Text>(registry, "Text")
        .Field("text", &Text::text)
        .Field("color", &Text::color)
        .Field("fontSize", &Text::fontSize, Range{1, 1000});
    AddWidget<Button>(registry, "Button")
        .Field("interactable", &Button::interactable)
        .Field("color", &Button::color)
        .Field("label", &Button::label)
        .Field("calls", &Button::calls);
    // The key "value" fills the member initialValue. Its range is the fixed one given here and
    // does not depend on the same slider's minValue and maxValue.
    AddWidget<Slider>(registry, "Slider")
        .Field("minValue", &Slider::minValue, Range{-1000000, 1000000})
        .Field("maxValue", &Slider::maxValue, Range{-1000000, 1000000})
        .Field("interactable", &Slider::interactable)
        .Field("value", &Slider::initialValue, Range{-1000000, 1000000});
    AddWidget<Dropdown>(registry, "Dropdown")
        .Field("options", &Dropdown::options)
        .Field("interactable", &Dropdown::interactable);
    AddWidget<FollowerJoystick>(registry, "FollowerJoystick")
        .Field("handleRange", &FollowerJoystick::handleRange, Range{1, 2000})
        .Field("deadZone", &FollowerJoystick::deadZone, Range{0, 1})
        .Field("keyboardAndGamepad", &FollowerJoystick::keyboardAndGamepad)
        .Field("handler", &FollowerJoystick::handler);
    // The view angle stops short of 180 degrees, where the tangent of half the angle used by a
    // perspective projection has no finite value; the near plane starts above zero because the
    // depth mapping degenerates there.
    registry.Add<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView, Range{1, 179})
        .Field("minHorizontalFieldOfView", &Camera::minHorizontalFieldOfView, Range{0, 179})
        .Field("fogShift", &Camera::fogShift, Range{0, 1000})
        .Field("nearClipPlane", &Camera::nearClipPlane, Range{0.001, 1000})
        .Field("farClipPlane", &Camera::farClipPlane, Range{0.01, 1000000});
    registry.Add<FeedbackPlayer>("FeedbackPlayer")
        .Field("shakeAmplitude", &FeedbackPlayer::shakeAmplitude, Range{0, 100})
        .Field("shakeDuration", &FeedbackPlayer::shakeDuration, Range{0, 60})
        .Field("flashColor", &FeedbackPlayer::flashColor)
        .Field("flashDuration", &FeedbackPlayer::flashDuration, Range{0, 60})
        .Field("edgeFlash", &FeedbackPlayer::edgeFlash);
    registry.Add<Atmosphere>("Atmosphere")
        .Field("skyColor", &Atmosphere::skyColor)
        .Field("fogStart", &Atmosphere::fogStart, Range{0, 10000})
        .Field("fogEnd", &Atmosphere::fogEnd, Range{0, 10000})
        .Field("sunDirection", &Atmosphere::sunDirection, Range{-1, 1})
        .Field("sunStrength", &Atmosphere::sunStrength, Range{0, 4})
        .Field("ambient", &Atmosphere::ambient, Range{0, 4})
        .Field("skyLight", &Atmosphere::skyLight, Range{0, 4});
}

}  // namespace engine
