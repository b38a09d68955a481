#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "engine/TypeRegistry.h"

// How a band of levels is filled. For the control methods, value + 1 levels from the player's
// own upwards get target cars only; alternation2 alternates bulk and target levels.
enum class GenerationMethod {
    control1Level = 0,
    control2Levels = 1,
    control3Levels = 2,
    control4Levels = 3,
    control5Levels = 4,
    alternation2 = 5,
};

template <>
struct engine::EnumNames<GenerationMethod> {
    static constexpr std::array<std::pair<std::string_view, GenerationMethod>, 6> members{{
        {"control1Level", GenerationMethod::control1Level},
        {"control2Levels", GenerationMethod::control2Levels},
        {"control3Levels", GenerationMethod::control3Levels},
        {"control4Levels", GenerationMethod::control4Levels},
        {"control5Levels", GenerationMethod::control5Levels},
        {"alternation2", GenerationMethod::alternation2},
    }};
};
