#pragma once

#include <string>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    friend bool operator==(const Color&, const Color&) = default;

    // The standard text form with its four components, e.g. "RGBA(1.000, 0.000, 0.000, 1.000)".
    std::string ToString() const;
};

}  // namespace engine
