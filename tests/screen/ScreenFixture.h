#pragma once

// One GL context per test process, shared by its cases; each test draws with a fresh renderer into
// an off-screen picture of the size it asks for, and every picture taken is also written out as a
// PNG.
//
// The software rasteriser behind the virtual display spends nearly all of a test's time filling
// pixels, and most frames a test steps through are never looked at. Those are drawn into one
// corner only: the renderer still does all of its own work and issues every draw each frame.
// A frame a test looks at is drawn whole, from the world as the frame left it.

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/LocalAdNetwork.h"
#include "engine/World.h"
#include "engine/backend/GlesRenderer.h"
#include "screen/GlTestContext.h"

namespace screen_test {

inline constexpr float kFrame = 1.0f / 60.0f;

class CornerRenderer final : public engine::Renderer {
public:
    CornerRenderer() : whole_(POWERLANE_TEST_CONTENT_DIR, POWERLANE_TEST_GENERATED_DIR) {}

    // A frame stepped through.
    void Render(engine::World& world) override {
        last_ = &world;
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, kCorner, kCorner);
        whole_.Render(world);
        glDisable(GL_SCISSOR_TEST);
    }
    engine::RenderStats lastFrameStats() const override { return whole_.lastFrameStats(); }
    // The whole of the last world drawn.
    bool ReadFrame(engine::FramePixels& out) override { return last_ && Whole(*last_, out); }
    bool Whole(engine::World& world, engine::FramePixels& out) {
        last_ = &world;
        whole_.Render(world);
        return whole_.ReadFrame(out);
    }
    engine::GlesRenderer& whole() { return whole_; }

private:
    static constexpr int kCorner = 8;
    engine::GlesRenderer whole_;
    engine::World* last_ = nullptr;
};

class ScreenTest : public testing::Test {
protected:
    // A session without ads turns them off for the whole process; the next test starts as the
    // first did.
    ~ScreenTest() override { engine::LocalAdNetwork::Shared().SetSettings(adsBefore_); }

    void SetUp() override {
        context_ = &GlTestContext::Shared();
        ASSERT_TRUE(context_->ok()) << context_->error();
        aliveBefore_ = GlTestContext::Alive();
        renderer_ = std::make_unique<CornerRenderer>();
    }
    void TearDown() override {
        if (!renderer_) {
            return;
        }
        renderer_.reset();
        // A deleted program stays alive while it is current; the next case starts unbound.
        glUseProgram(0);
        glBindVertexArray(0);
        EXPECT_EQ(GlTestContext::Alive(), aliveBefore_) << "the case's renderer left GL objects";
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
        engine::FramePixels frame;
        renderer_->Whole(world, frame);
        return frame;
    }

    GlTestContext* context_ = nullptr;
    const engine::LocalAdNetwork::Settings adsBefore_ = engine::LocalAdNetwork::Shared().settings();
    std::unique_ptr<CornerRenderer> renderer_;
    GlTestContext::Objects aliveBefore_;
};

}  // namespace screen_test
