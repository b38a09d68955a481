#pragma once

// Reading a frame the way a player looks at it: colours at screen points, with tolerances that
// leave room for software and hardware GL to differ.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Color.h"
#include "engine/Math.h"
#include "engine/Renderer.h"

namespace screen_test {

struct Rgb {
    float r, g, b;  // 0 to 255
};

// A point in screen coordinates (origin at the bottom left, as the engine's).
inline Rgb At(const engine::FramePixels& f, engine::Vec2 p) {
    const int x = std::clamp(static_cast<int>(p.x), 0, f.width - 1);
    const int y = std::clamp(f.height - 1 - static_cast<int>(p.y), 0, f.height - 1);
    const uint8_t* px = f.rgba.data() + (static_cast<size_t>(y) * f.width + x) * 4;
    return {static_cast<float>(px[0]), static_cast<float>(px[1]), static_cast<float>(px[2])};
}

inline Rgb Of(const engine::Color& c) {
    return {c.r * 255.0f, c.g * 255.0f, c.b * 255.0f};
}

inline float Distance(Rgb a, Rgb b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                     (a.b - b.b) * (a.b - b.b));
}

// The colour as a lit face shows it: the same colour, darker or a little brighter.
inline bool LitShadeOf(Rgb pixel, Rgb colour, float tolerance = 28.0f) {
    const float dot = pixel.r * colour.r + pixel.g * colour.g + pixel.b * colour.b;
    const float norm = colour.r * colour.r + colour.g * colour.g + colour.b * colour.b;
    if (norm <= 0.0f) {
        return Distance(pixel, colour) < tolerance;
    }
    const float k = dot / norm;
    const Rgb shade{colour.r * k, colour.g * k, colour.b * k};
    return k > 0.45f && k < 1.2f && Distance(pixel, shade) < tolerance;
}

inline float Luminance(Rgb c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

inline bool Inside(const engine::FramePixels& f, engine::Vec2 p) {
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(f.width) &&
           p.y < static_cast<float>(f.height);
}

// How many pixels of a box differ between two frames by more than `tolerance`.
inline int Changed(const engine::FramePixels& a, const engine::FramePixels& b, engine::Vec2 min,
                   engine::Vec2 max, float tolerance = 40.0f) {
    int n = 0;
    for (int y = static_cast<int>(min.y); y < static_cast<int>(max.y); ++y) {
        for (int x = static_cast<int>(min.x); x < static_cast<int>(max.x); ++x) {
            const engine::Vec2 p(static_cast<float>(x), static_cast<float>(y));
            if (Inside(a, p) && Distance(At(a, p), At(b, p)) > tolerance) {
                ++n;
            }
        }
    }
    return n;
}

// Pixels of a box within `tolerance` of a colour.
inline int Matching(const engine::FramePixels& f, engine::Vec2 min, engine::Vec2 max, Rgb colour,
                    float tolerance) {
    int n = 0;
    for (int y = static_cast<int>(min.y); y < static_cast<int>(max.y); ++y) {
        for (int x = static_cast<int>(min.x); x < static_cast<int>(max.x); ++x) {
            const engine::Vec2 p(static_cast<float>(x), static_cast<float>(y));
            if (Inside(f, p) && Distance(At(f, p), colour) <= tolerance) {
                ++n;
            }
        }
    }
    return n;
}

}  // namespace screen_test
