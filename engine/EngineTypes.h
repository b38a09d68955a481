/*
 * Supplies what the registry's readers need for engine types: tables pairing the text written in
 * content with enum values, the limits for a tween's numbers, and the reader for a whole tween.
 * Each specialisation must be declared before its first use would instantiate the general
 * template, so code that reads these types has to include this header first.
 */
#pragma once

#include "engine/Shape.h"
#include "engine/Tween.h"
#include "engine/TypeRegistry.h"
#include "engine/UI.h"

namespace engine {

// The array length is written by hand, so a new form needs both an entry and a larger count. Too
// small a count does not compile; too large a count compiles and leaves an empty name paired with
// the value zero.
template <>
struct EnumNames<Image::Form> {
    static constexpr std::array<std::pair<std::string_view, Image::Form>, 3> members{{
        {"Rectangle", Image::Form::Rectangle},
        {"Disc", Image::Form::Disc},
        {"Ring", Image::Form::Ring},
    }};
};

template <>
struct EnumNames<ShapeKind> {
    static constexpr std::array<std::pair<std::string_view, ShapeKind>, 4> members{{
        {"Box", ShapeKind::Box},
        {"Cylinder", ShapeKind::Cylinder},
        {"Sphere", ShapeKind::Sphere},
        {"Wedge", ShapeKind::Wedge},
    }};
};

template <>
struct EnumNames<TweenKind> {
    static constexpr std::array<std::pair<std::string_view, TweenKind>, 8> members{{
        {"Move", TweenKind::Move},
        {"Rotate", TweenKind::Rotate},
        {"Scale", TweenKind::Scale},
        {"PunchPosition", TweenKind::PunchPosition},
        {"PunchScale", TweenKind::PunchScale},
        {"PunchRotation", TweenKind::PunchRotation},
        {"Shake", TweenKind::Shake},
        {"Spin", TweenKind::Spin},
    }};
};

template <>
struct EnumNames<Ease> {
    static constexpr std::array<std::pair<std::string_view, Ease>, 6> members{{
        {"Linear", Ease::Linear},
        {"InQuad", Ease::InQuad},
        {"OutQuad", Ease::OutQuad},
        {"InOutQuad", Ease::InOutQuad},
        {"OutBack", Ease::OutBack},
        {"InOutSine", Ease::InOutSine},
    }};
};

// The ranges of a tween's numbers in content.
inline constexpr Range kTweenAmountRange{-10000.0, 10000.0};
// Zero lies inside the range, so content can give a tween a duration of 0.
inline constexpr Range kTweenSecondsRange{0.0, 600.0};  // duration and delay
// -1 is the lowest whole number in range; -2 falls outside.
inline constexpr Range kTweenLoopsRange{-1.0, 10000.0};
inline constexpr Range kTweenVibratoRange{0.0, 100.0};

// A tween as content writes it: {"id": "crash", "kind": "Shake", "amount": [0.3, 0, 0], ...}.
template <>
struct FieldReader<Tween> {
    static void Read(Tween& out, const nlohmann::json& v, ReadContext& ctx);
};

// Makes the engine's own behaviours (volumes, bodies, shapes, labels) readable from content.
void RegisterEngineTypes(TypeRegistry& registry);

}  // namespace engine
