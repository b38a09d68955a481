/*
 * Checks how a UI batch groups quads into draw calls and that the grouping keeps the stacking
 * order. Each case adds quads through a callback to Draw, which renders them over black into a 64
 * by 64 target, returns the number of calls and keeps the pixels for At to read.
 */
#include "engine/backend/UiBatch.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/backend/GlesRenderer.h"
#include "screen/GlTestContext.h"

using namespace screen_test;
using engine::Color;
using engine::ScreenRect;
using engine::Vec2;

namespace {

constexpr int kSize = 64;
const Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
const Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};

class UiBatchTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GlTestContext::Shared().ok()) << GlTestContext::Shared().error();
        GlTestContext::Shared().SetTarget(kSize, kSize);
        // Counted after the target is set, so the target's own objects are not taken for a leak.
        before_ = GlTestContext::Alive();
    }
    void TearDown() override {
        glUseProgram(0);
        glBindVertexArray(0);
        EXPECT_EQ(GlTestContext::Alive(), before_) << "the batch left GL objects";
    }

    // The quads drawn over black; returns the calls they took.
    int Draw(const std::function<void(engine::UiBatch&)>& add) {
        // Both objects are local, so their GL objects are freed before TearDown counts. The atlas
        // comes first because the batch is built on it and must go before it.
        engine::TextAtlas atlas(engine::GlesRenderer::FindFont(POWERLANE_TEST_CONTENT_DIR,
                                                               POWERLANE_TEST_GENERATED_DIR));
        engine::UiBatch batch(atlas);
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        add(batch);
        int calls = 0;
        batch.Draw({kSize, kSize}, calls);
        glDisable(GL_BLEND);
        // Rows arrive bottom first, so y in At counts up from the bottom.
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels_);
        return calls;
    }
    const unsigned char* At(int x, int y) const { return pixels_[y][x]; }

private:
    unsigned char pixels_[kSize][kSize][4] = {};
    GlTestContext::Objects before_;
};

// Every call costs a software rasteriser, so quads of a kind share one wherever nothing of
// another kind lies between them on the screen; where something does, the later is on top.
TEST_F(UiBatchTest, QuadsOfAKindShareACallUnlessAQuadOfAnotherKindLiesBetween) {
    const auto sideBySide = [](engine::UiBatch& b) {
        b.Rect({{2, 2}, {14, 14}}, kRed);
        b.Disc({24, 8}, 6, kBlue);
        b.Rect({{34, 2}, {46, 14}}, kRed);
        b.Disc({56, 8}, 6, kBlue);
    };
    // No two of the four shapes touch, so the two rectangles share one call and the two discs
    // another.
    EXPECT_EQ(Draw(sideBySide), 2);

    const auto stacked = [](engine::UiBatch& b) {
        b.Rect({{10, 10}, {50, 50}}, kRed);
        b.Disc({30, 30}, 16, kBlue);
        b.Rect({{26, 26}, {34, 34}}, kRed);  // over the disc's middle
    };
    // Joining the second rectangle to the first would put it under the disc, so three calls are
    // needed.
    EXPECT_EQ(Draw(stacked), 3);
    EXPECT_GT(At(30, 30)[0], 200) << "the last rectangle drawn over the disc";
    // This point is 10 from the disc's centre: inside its radius of 16 but outside the small
    // rectangle, which starts at 26.
    EXPECT_GT(At(30, 20)[2], 200) << "the disc over the first rectangle";
    EXPECT_GT(At(12, 12)[0], 200) << "the first rectangle";
}

}  // namespace
