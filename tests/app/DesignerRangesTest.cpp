#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/Content.h"
#include "engine/EngineTypes.h"
#include "engine/TypeRegistry.h"
#include "game/GameTypes.h"

namespace {

std::string Row(const std::string& owner, const std::string& field, const engine::Range& r) {
    return fmt::format("| {} | {} | {} to {} |", owner, field, r.min, r.max);
}

// Every number a designer can write is checked against a range, and the formats page lists each
// one as it is checked, so the two never drift apart.
TEST(DesignerRangesTest, ContentReadmeListsTheRangeOfEveryNumericField) {
    powerlane::RegisterGameTypes();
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
    std::string missing;
    for (const auto& row : rows) {
        if (readme.find(row + "\n") == std::string::npos) {
            missing += row + "\n";
        }
    }
    EXPECT_EQ(missing, "") << "content/README.md lacks these rows of its range table";
}

}  // namespace
