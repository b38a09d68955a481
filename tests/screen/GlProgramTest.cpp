/*
 * Checks on a real GL context when GlProgram reports a refused shader and that it frees what it
 * made. The fixture counts the live GL objects before and after each case, and the cases keep
 * their programs in inner scopes, so these are destroyed before the second count.
 */
#include "engine/backend/GlProgram.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "screen/GlTestContext.h"

using namespace screen_test;

namespace {

constexpr const char* kVertex = R"(#version 300 es
void main() {
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(#version 300 es
precision mediump float;
out vec4 oColor;
void main() {
    oColor = vec4(1.0);
}
)";

// Not a shader: the driver's compiler refuses it.
constexpr const char* kBroken = R"(#version 300 es
precision mediump float;
out vec4 oColor;
void main() {
    oColor = undeclared;
}
)";

class GlProgramTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GlTestContext::Shared().ok()) << GlTestContext::Shared().error();
        before_ = GlTestContext::Alive();
    }
    void TearDown() override {
        // GL keeps a deleted program alive while it is current, so without this the last one used
        // would still be counted.
        glUseProgram(0);
        EXPECT_EQ(GlTestContext::Alive(), before_) << "the program left GL objects";
    }

private:
    GlTestContext::Objects before_;
};

// The driver compiles while the game goes on; what it says is heard when the program is used.
TEST_F(GlProgramTest, AShaderTheDriverRefusesIsReportedAtEveryUseOfItsProgramNotWhenMade) {
    std::string first;
    {
        // The optional lets the program be made inside the macro and still outlive that statement.
        std::optional<engine::GlProgram> program;
        ASSERT_NO_THROW(program.emplace(kVertex, kBroken));
        try {
            program->Use();
        } catch (const std::runtime_error& e) {
            first = e.what();
        }
        EXPECT_NE(first.find("shader does not compile"), std::string::npos) << first;
        // A second use must throw as well: the error is not used up by the first report.
        EXPECT_THROW(program->Use(), std::runtime_error);
    }
    EXPECT_FALSE(first.empty());
}

TEST_F(GlProgramTest, AProgramThatLinksIsUsableAndOneNeverUsedLeavesNothingBehind) {
    {
        const engine::GlProgram used(kVertex, kFragment);
        EXPECT_NO_THROW(used.Use());
        EXPECT_NE(used.id(), 0u);
    }
    { const engine::GlProgram unused(kVertex, kFragment); }
}

}  // namespace
