/*
 * Turns a colour with channels from 0 to 255 into the CIELAB value it has for one kind of vision,
 * so that two colours can be compared by a single distance. Seen linearises the channels, applies
 * the matrix of that vision and goes through XYZ to Lab; DeltaE then takes two such results.
 */
#pragma once

// How a colour looks to a person without one kind of cone: the simulations of Machado, Oliveira
// and Fernandes (2009) at full severity, applied in linear RGB, and CIELAB (D65) to measure how
// far apart two colours look.

#include <array>
#include <cmath>

#include "screen/Pixels.h"

namespace screen_test {

// The values index kMatrices in Seen, so both must keep the same order.
enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };

inline constexpr Vision kVisions[] = {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia,
                                      Vision::Tritanopia};

inline const char* NameOf(Vision v) {
    switch (v) {
        case Vision::Normal:
            return "normal vision";
        case Vision::Protanopia:
            return "protanopia";
        case Vision::Deuteranopia:
            return "deuteranopia";
        case Vision::Tritanopia:
            return "tritanopia";
    }
    // Reached only by a value outside the enum.
    return "";
}

struct Lab {
    float l, a, b;
};

inline float Linear(float c) {
    c /= 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

inline Lab Seen(Rgb colour, Vision vision) {
    using Row = std::array<float, 3>;
    static constexpr std::array<Row, 3> kMatrices[] = {
        {Row{1, 0, 0}, Row{0, 1, 0}, Row{0, 0, 1}},
        {Row{0.152286f, 1.052583f, -0.204868f}, Row{0.114503f, 0.786281f, 0.099216f},
         Row{-0.003882f, -0.048116f, 1.051998f}},
        {Row{0.367322f, 0.860646f, -0.227968f}, Row{0.280085f, 0.672501f, 0.047413f},
         Row{-0.011820f, 0.042940f, 0.968881f}},
        {Row{1.255528f, -0.076749f, -0.178779f}, Row{-0.078411f, 0.930809f, 0.147602f},
         Row{0.004733f, 0.691367f, 0.303900f}},
    };
    const auto& m = kMatrices[static_cast<int>(vision)];
    const float in[3] = {Linear(colour.r), Linear(colour.g), Linear(colour.b)};
    float rgb[3];
    for (int i = 0; i < 3; ++i) {
        // Each matrix row sums to about 1, so greys stay as they are. Saturated colours can leave
        // the range: pure blue under protanopia gives red -0.204868, which is clamped to 0.
        rgb[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.0f, 1.0f);
    }
    // Dividing by the white point brings white to x = y = z = 1, hence L = 100 and a = b = 0.
    const float x = (0.4124f * rgb[0] + 0.3576f * rgb[1] + 0.1805f * rgb[2]) / 0.95047f;
    const float y = 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2];
    const float z = (0.0193f * rgb[0] + 0.1192f * rgb[1] + 0.9505f * rgb[2]) / 1.08883f;
    const auto f = [](float t) {
        // The straight part covers dark values: t = 0 gives 16/116, which makes L exactly 0.
        return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f;
    };
    return {116.0f * f(y) - 16.0f, 500.0f * (f(x) - f(y)), 200.0f * (f(y) - f(z))};
}

// CIE76: the straight distance in CIELAB.
inline float DeltaE(Lab p, Lab q) {
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) +
                     (p.b - q.b) * (p.b - q.b));
}

}  // namespace screen_test
