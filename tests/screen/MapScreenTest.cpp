#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/Session.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/backend/GlesRenderer.h"
#include "engine/backend/NullAudioDevice.h"
#include "screen/GlTestContext.h"

using namespace screen_test;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class MapScreenTest : public testing::Test {
protected:
    static void SetUpTestSuite() { context_ = new GlTestContext; }
    static void TearDownTestSuite() {
        delete context_;
        context_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(context_->ok()) << context_->error();
        renderer_ =
            std::make_unique<engine::GlesRenderer>(POWERLANE_TEST_CONTENT_DIR, POWERLANE_TEST_FONT);
        prefs_ =
            std::filesystem::path(testing::TempDir()) /
            (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
        std::filesystem::remove(prefs_);
    }

    std::unique_ptr<powerlane::Session> Start(int scene, uint64_t seed, int width, int height) {
        powerlane::RunOptions options;
        options.scene = scene;
        options.seed = seed;
        options.content = POWERLANE_TEST_CONTENT_DIR;
        options.prefs = prefs_;
        context_->SetTarget(width, height);
        auto session = std::make_unique<powerlane::Session>(options, audio_, *renderer_);
        session->world().input().SetScreenSize(
            {static_cast<float>(width), static_cast<float>(height)});
        return session;
    }
    void RunTo(powerlane::Session& session, double seconds) {
        while (session.world().time().time + 1e-6 < seconds) {
            session.Frame(kFrame);
        }
    }
    void Resize(powerlane::Session& session, int width, int height) {
        context_->SetTarget(width, height);
        session.world().input().SetScreenSize(
            {static_cast<float>(width), static_cast<float>(height)});
    }
    engine::FramePixels Picture(const char* name) {
        engine::FramePixels frame;
        EXPECT_TRUE(renderer_->ReadFrame(frame));
        WritePng(frame,
                 std::filesystem::path(POWERLANE_TEST_SHOTS_DIR) / (std::string(name) + ".png"));
        return frame;
    }

    static GlTestContext* context_;
    engine::NullAudioDevice audio_;
    std::unique_ptr<engine::GlesRenderer> renderer_;
    std::filesystem::path prefs_;
};

GlTestContext* MapScreenTest::context_ = nullptr;

}  // namespace

TEST_F(MapScreenTest, FirstMapAtFiveSeconds) {
    auto session = Start(2, 1, 540, 960);
    RunTo(*session, 5.0);
    Picture("map1_540x960");
    Resize(*session, 450, 1050);
    session->Frame(kFrame);
    Picture("map1_450x1050");
    Resize(*session, 1260, 540);
    session->Frame(kFrame);
    Picture("map1_1260x540");
}
