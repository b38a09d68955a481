#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "engine/TypeRegistry.h"

// A traffic car's level: the value is the index used in all arithmetic, the name shows the
// number on the car.
enum class CarLevel { _2 = 0, _4, _8, _16, _32, _64, _128, _256, _512, _1024, _2048 };

inline constexpr int kCarLevels = 11;

// The template of each level's car, by level index.
inline constexpr std::array<const char*, kCarLevels> kCarTemplates{
    "Prefabs/Cars/Car2",   "Prefabs/Cars/Car4",    "Prefabs/Cars/Car8",   "Prefabs/Cars/Car16",
    "Prefabs/Cars/Car32",  "Prefabs/Cars/Car64",   "Prefabs/Cars/Car128", "Prefabs/Cars/Car256",
    "Prefabs/Cars/Car512", "Prefabs/Cars/Car1024", "Prefabs/Cars/Car2048"};

// The number a level shows: 2 for _2, 2048 for _2048.
inline int CarNumber(CarLevel level) {
    return 2 << static_cast<int>(level);
}

template <>
struct engine::EnumNames<CarLevel> {
    static constexpr std::array<std::pair<std::string_view, CarLevel>, 11> members{{
        {"_2", CarLevel::_2},
        {"_4", CarLevel::_4},
        {"_8", CarLevel::_8},
        {"_16", CarLevel::_16},
        {"_32", CarLevel::_32},
        {"_64", CarLevel::_64},
        {"_128", CarLevel::_128},
        {"_256", CarLevel::_256},
        {"_512", CarLevel::_512},
        {"_1024", CarLevel::_1024},
        {"_2048", CarLevel::_2048},
    }};
};
