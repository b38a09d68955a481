/*
 * Compares the ranges the engine checks with the rows of a table in content/README.md. The
 * expected rows are built as text, some from the engine's range constants and the rest by walking
 * the global type registry, which must be filled first. The page's rows are cut out as raw lines.
 * Both lists are then sorted and subtracted from each other in both directions, so a difference
 * shows up as the very line to add or remove.
 */
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "engine/Content.h"
#include "engine/EngineTypes.h"
#include "engine/TypeRegistry.h"
#include "game/GameTypes.h"

namespace {

// Rows are compared as strings, so this layout must match a table line character for character,
// spaces included.
std::string Row(const std::string& owner, const std::string& field, const engine::Range& r) {
    return fmt::format("| {} | {} | {} to {} |", owner, field, r.min, r.max);
}

// The rows of the table under "## Ranges", header and rule left out.
std::vector<std::string> RangeTable(const std::string& readme) {
    // The newlines on both sides make this match the whole heading line. Without it find gives
    // npos and substr throws std::out_of_range.
    std::istringstream in(readme.substr(readme.find("\n## Ranges\n")));
    std::vector<std::string> rows;
    std::string line;
    // If the header is never found the stream is used up here, and the caller gets an empty list.
    while (std::getline(in, line) && line.rfind("| type |", 0) != 0) {
    }
    std::getline(in, line);  // |---|
    // The first line that is not a table row ends the reading, so a later table is left out.
    while (std::getline(in, line) && line.rfind("|", 0) == 0) {
        rows.push_back(line);
    }
    return rows;
}

// Every number a designer can write is checked against a range, and the formats page lists each
// one as it is checked, once, and nothing else, so the two never drift apart.
TEST(DesignerRangesTest, ContentReadmeListsTheRangeOfEveryNumericField) {
    powerlane::RegisterGameTypes();
    // These ranges are constants, not registry fields, so a new one needs its row added here by
    // hand.
    std::vector<std::string> rows = {
        Row("object", "`position`", engine::kPositionRange),
        Row("object", "`rotation`", engine::kRotationRange),
        Row("object", "`scale`", engine::kScaleRange),
        Row("tween", "`amount`", engine::kTweenAmountRange),
        Row("tween", "`duration`", engine::kTweenSecondsRange),
        Row("tween", "`delay`", engine::kTweenSecondsRange),
        Row("tween", "`loops`", engine::kTweenLoopsRange),
        Row("tween", "`vibrato`", engine::kTweenVibratoRange),
    };
    for (const auto& type : engine::TypeRegistry::Global().types()) {
        for (const auto& field : type->fields) {
            if (field.range) {
                rows.push_back(Row("`" + type->name + "`", "`" + field.name + "`", *field.range));
            }
        }
        for (const auto& method : type->methods) {
            if (method.callWithInt) {
                rows.push_back(Row("`" + type->name + "`", "`" + method.name + "` argument",
                                   method.argumentRange));
            }
        }
    }
    std::ifstream in(POWERLANE_TEST_CONTENT_DIR "/README.md");
    const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> table = RangeTable(readme);
    ASSERT_FALSE(table.empty()) << "no range table in content/README.md";
    std::sort(rows.begin(), rows.end());
    std::sort(table.begin(), table.end());
    std::vector<std::string> missing, extra;
    std::set_difference(rows.begin(), rows.end(), table.begin(), table.end(),
                        std::back_inserter(missing));
    // Repeats count one by one: a row listed twice on the page but expected once is left over
    // here.
    std::set_difference(table.begin(), table.end(), rows.begin(), rows.end(),
                        std::back_inserter(extra));
    EXPECT_EQ(fmt::format("{}", fmt::join(missing, "\n")), "")
        << "content/README.md lacks these rows of its range table";
    EXPECT_EQ(fmt::format("{}", fmt::join(extra, "\n")), "")
        << "content/README.md's range table has these rows no field is checked by (or twice)";
}

}  // namespace
