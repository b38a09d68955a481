#pragma once

// One GL context per test program; each test draws with a fresh renderer into an off-screen
// picture of the size it asks for, and every picture taken is also written out as a PNG.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/World.h"
#include "engine/backend/GlesRenderer.h"
#include "screen/GlTestContext.h"

namespace screen_test {

inline constexpr float kFrame = 1.0f / 60.0f;

class ScreenTest : public testing::Test {
protected:
    static void SetUpTestSuite() { context_ = new GlTestContext; }
    static void TearDownTestSuite() {
        delete context_;
        context_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(context_->ok()) << context_->error();
        renderer_ = std::make_unique<engine::GlesRenderer>(POWERLANE_TEST_CONTENT_DIR,
                                                           POWERLANE_TEST_GENERATED_DIR);
    }

    // The picture's size and the input model's screen size together, as a window resize does.
    void Resize(engine::World& world, int width, int height) {
        context_->SetTarget(width, height);
        world.input().SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
    }
    void DrawInto(engine::World& world, int width, int height) {
        Resize(world, width, height);
        world.SetRenderer([this](engine::World& w) { renderer_->Render(w); });
    }
    // The frame last drawn, also written to the shots folder under `name`.
    engine::FramePixels Picture(const std::string& name) {
        engine::FramePixels frame;
        EXPECT_TRUE(renderer_->ReadFrame(frame));
        WritePng(frame, std::filesystem::path(POWERLANE_TEST_SHOTS_DIR) / (name + ".png"));
        return frame;
    }
    // Draws the world again as it stands, without a step.
    engine::FramePixels Redraw(engine::World& world) {
        renderer_->Render(world);
        engine::FramePixels frame;
        renderer_->ReadFrame(frame);
        return frame;
    }

    static inline GlTestContext* context_ = nullptr;
    std::unique_ptr<engine::GlesRenderer> renderer_;
};

}  // namespace screen_test
