/*
 * Fits text into a box by wrapping it at one size, measuring the result and retrying smaller until
 * it fits or reaches a floor. The widget functions supply the size, box and floor in screen
 * pixels; the caller supplies the font measure.
 */
#include "engine/TextLayout.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace engine {
namespace {

std::vector<std::string> Wrap(std::string_view text, float size, float width,
                              const TextMeasure& measure) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= gives text that ends in a newline a last empty line: "a\n" makes two lines.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        size_t at = 0;
        while (at < paragraph.size()) {
            size_t next = paragraph.find(' ', at);
            if (next == std::string_view::npos) {
                next = paragraph.size();
            }
            const std::string_view word = paragraph.substr(at, next - at);
            const std::string joined =
                line.empty() ? std::string(word) : line + " " + std::string(word);
            // A word wider than the box still gets a line of its own, since an empty line takes it
            // unmeasured.
            if (!line.empty() && measure(joined, size) > width) {
                lines.push_back(line);
                line = std::string(word);
            } else {
                line = joined;
            }
            at = next + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

float Widest(const std::vector<std::string>& lines, float size, const TextMeasure& measure) {
    float widest = 0.0f;
    for (const std::string& line : lines) {
        widest = std::max(widest, measure(line, size));
    }
    return widest;
}

float Smallest(const World& world) {
    return kSmallestText * world.input().pixelDensity();
}

}  // namespace

TextLayout LayOutText(std::string_view text, float size, Vec2 box, float smallest,
                      const TextMeasure& measure) {
    TextLayout layout;
    if (text.empty()) {
        return layout;
    }
    // Text asked for below the floor keeps its own size: 10 with a floor of 12 stays 10.
    smallest = std::min(smallest, size);
    // Each try is 6% smaller, as in 20, 18.8, 17.67, and the max makes the last one land exactly
    // on the floor.
    for (float s = size;; s = std::max(smallest, s * 0.94f)) {
        layout.size = s;
        layout.lines = Wrap(text, s, box.x, measure);
        // Half a pixel of tolerance keeps rounding from costing another step.
        const bool fits =
            layout.height() <= box.y + 0.5f && Widest(layout.lines, s, measure) <= box.x + 0.5f;
        if (fits || s <= smallest) {
            return layout;
        }
    }
}

TextLayout LayOut(const Text& text, const TextMeasure& measure) {
    const ScreenRect rect = text.Rect();
    return LayOutText(text.text, text.fontSize * text.scale(), rect.size(), Smallest(text.world()),
                      measure);
}

TextLayout LayOutLabel(const Button& button, const TextMeasure& measure) {
    const Vec2 size = button.Rect().size();
    // At scale 1, a button 100 high asks for 42, and one 200 high is capped at 64 instead of 84.
    const float wanted = std::min(size.y * 0.42f, 64.0f * button.scale());
    return LayOutText(button.label, wanted, {size.x * 0.88f, size.y * 0.8f},
                      Smallest(button.world()), measure);
}

}  // namespace engine
