#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Button;
class Text;

// The width of a text at a size (pixels per em), as the renderer's font measures it.
using TextMeasure = std::function<float(std::string_view, float)>;

// The smallest text a player is asked to read, in CSS pixels (window units on the desktop).
inline constexpr float kSmallestText = 12.0f;
// Lines of wrapped text stand this many ems apart.
inline constexpr float kLineSpacing = 1.2f;

struct TextLayout {
    float size = 0.0f;  // pixels per em
    std::vector<std::string> lines;
    float height() const { return size * kLineSpacing * static_cast<float>(lines.size()); }
};

// Breaks the text at spaces (and at every newline) into lines no wider than `box`, at `size` or,
// where the lines would be taller than the box, smaller, but never below `smallest`: a box too
// small for its text lets the text run over rather than shrink it past reading.
TextLayout LayOutText(std::string_view text, float size, Vec2 box, float smallest,
                      const TextMeasure& measure);

// How the renderer sets a text widget and a button's label on the screen as it stands.
TextLayout LayOut(const Text& text, const TextMeasure& measure);
TextLayout LayOutLabel(const Button& button, const TextMeasure& measure);

}  // namespace engine
