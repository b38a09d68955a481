/*
 * Checks that the rich-text helpers put the tag, its value and the text together without altering
 * them, even when the text is empty or holds braces.
 */
#include "core/StringExtension.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace Global::StringExtension;

TEST(StringExtension, TagsWrapTextVerbatimWithArgumentsInTheirPlace) {
    struct Case {
        const char* what;
        std::string result;
        std::string expected;
    };
    // Color takes the text first but prints the colour first; with "{1}" and "{0}" as arguments,
    // expanding placeholders in them would change the result.
    const std::vector<Case> cases = {
        {"bold", Bold("fast"), "<b>fast</b>"},
        {"italic", Italic("fast"), "<i>fast</i>"},
        {"colour name", Color("fast", "lime"), "<color=lime>fast</color>"},
        {"colour code", Color("fast", "#FF00FFAA"), "<color=#FF00FFAA>fast</color>"},
        {"size", Size("fast", 14), "<size=14>fast</size>"},
        {"negative size", Size("fast", -3), "<size=-3>fast</size>"},
        {"empty text", Italic(""), "<i></i>"},
        {"braces in text", Bold("{0}{}"), "<b>{0}{}</b>"},
        {"braces in colour", Color("{1}", "{0}"), "<color={0}>{1}</color>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.what;
    }
}
