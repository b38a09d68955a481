/*
 * Checks how LayOutText breaks a text into lines and picks its size for a given box. One table
 * drives the test, and a made-up character width makes each result computable by hand.
 */
#include "engine/TextLayout.h"

#include <gtest/gtest.h>

using engine::LayOutText;
using engine::TextLayout;
using engine::Vec2;

namespace {

// Every character half an em wide.
float HalfEm(std::string_view text, float size) {
    // At size 10 a character is 5 wide, so "aaaa" takes 20 and "aaaa bbbb" takes 45.
    return static_cast<float>(text.size()) * size * 0.5f;
}

}  // namespace

TEST(TextLayoutTest, TextWrapsInsideItsBoxAndShrinksOnlyToTheSmallestReadableSize) {
    struct Case {
        const char* fault;
        const char* text;
        float size;
        Vec2 box;
        float smallest;
        float wantSize;
        std::vector<std::string> wantLines;
    };
    const Case cases[] = {
        {"a text that fits stays on one line at its size",
         "Go now",
         10,
         {100, 20},
         5,
         10,
         {"Go now"}},
        {"a long line breaks at spaces rather than shrinking",
         "aaaa bbbb cccc",
         10,
         {40, 40},
         5,
         10,
         {"aaaa", "bbbb", "cccc"}},
        {"lines taller than the box shrink the text until they fit",
         "aaaa bbbb cccc",
         10,
         {40, 25},
         5,
         10 * 0.94f * 0.94f,
         {"aaaa bbbb", "cccc"}},
        {"the smallest readable size is never crossed: the text runs over instead",
         "aaaa bbbb cccc dddd",
         10,
         {20, 5},
         8,
         8,
         {"aaaa", "bbbb", "cccc", "dddd"}},
        {"a newline always breaks", "a\nb", 10, {100, 100}, 5, 10, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // In the third case two words need 42.3 at size 9.4, too wide for 40; at 8.836, after a
        // second cut by 0.94, they need 39.8 and share a line.
        const TextLayout layout = LayOutText(c.text, c.size, c.box, c.smallest, HalfEm);
        EXPECT_NEAR(layout.size, c.wantSize, 1e-3f);
        EXPECT_EQ(layout.lines, c.wantLines);
    }
}
