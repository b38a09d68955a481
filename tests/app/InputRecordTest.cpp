#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/InputRecord.h"
#include "app/RunProgram.h"
#include "app/RunSummary.h"
#include "app/Session.h"
#include "engine/Input.h"
#include "engine/Renderer.h"
#include "engine/World.h"
#include "engine/backend/NullAudioDevice.h"
#include "player/PlayerController.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMap = 2;

// What a player does to the input model before one frame.
using Hands = std::function<void(engine::Input&, int frame)>;

struct Played {
    std::vector<float> carX;  // after every frame
    std::string summary;
};

// The summary without the wall-clock rate that ends it.
std::string Stable(const powerlane::RunSummary& s) {
    powerlane::RunSummary copy = s;
    copy.gameSecondsPerSecond = copy.runSecondsPerSecond = 0.0;
    return powerlane::SummaryLine(copy);
}

Played Play(const powerlane::RunOptions& options, int frames, const Hands& hands) {
    engine::NullAudioDevice audio;
    engine::NullRenderer renderer;
    powerlane::Session session(options, audio, renderer);
    Played played;
    for (int i = 0; options.replay ? !session.replayFinished() : i < frames; ++i) {
        if (hands) {
            hands(session.world().input(), i);
        }
        // A window's steps are never quite even; the record keeps each one.
        session.Frame(kFrame * (1.0f + 0.25f * std::sin(0.37f * static_cast<float>(i))));
        const PlayerController* player = PlayerController::Instance();
        played.carX.push_back(player ? player->object().position().x : NAN);
    }
    EXPECT_TRUE(session.FinishRecord());
    played.summary = Stable(session.Summary());
    return played;
}

struct Case {
    const char* name;
    int inputMethod;  // as the settings store it
    Hands hands;
};

// A finger that holds the joystick and sweeps it side to side, lifting now and then.
void Finger(engine::Input& input, int frame) {
    const int phase = frame % 150;
    const engine::Vec2 at{540.0f + 260.0f * std::sin(0.05f * static_cast<float>(frame)), 300.0f};
    if (phase == 0) {
        input.TouchDown(3, at);
    } else if (phase == 140) {
        input.TouchUp(3);
    } else if (phase < 140) {
        input.TouchMove(3, at);
    }
}

// A phone tilted one way and the other; the window loses focus for a while, and U is tapped.
void Tilt(engine::Input& input, int frame) {
    const float x = 0.6f * std::sin(0.03f * static_cast<float>(frame));
    input.SetAcceleration(engine::Vec3(x, -0.8f, 0.1f));
    input.SetFocused(frame < 400 || frame > 430);
    if (frame % 97 == 0) {
        input.TapKey(engine::Key::U);
    }
}

}  // namespace

// A recorded run fed back with none of its player's input, settings or seed on the command line
// must steer the car exactly as it went, however uneven the steps.
TEST(InputRecordTest, ReplayDrivesTheCarAsTheRecordedPlayerDid) {
    const Case cases[] = {
        {"joystick finger", 0, Finger},
        {"accelerometer", 1, Tilt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app_test::TempDir dir;
        const fs::path prefs = dir.path() / "prefs.json";
        std::ofstream(prefs) << "{\"inputMethod\": " << c.inputMethod
                             << ", \"soundVolume\": 0.25}\n";
        powerlane::RunOptions record{.scene = kMap,
                                     .seed = 11,
                                     .content = POWERLANE_TEST_CONTENT_DIR,
                                     .prefs = prefs,
                                     .record = dir.path() / "run.rec"};
        const Played played = Play(record, 900, c.hands);

        powerlane::RunOptions replay{.content = POWERLANE_TEST_CONTENT_DIR,
                                     .replay = dir.path() / "run.rec"};
        const Played again = Play(replay, 0, nullptr);

        ASSERT_EQ(again.carX.size(), played.carX.size());
        EXPECT_EQ(again.carX, played.carX);
        EXPECT_EQ(again.summary, played.summary);
        // The car went somewhere: the input reached it.
        const auto [lo, hi] = std::minmax_element(played.carX.begin(), played.carX.end());
        EXPECT_GT(*hi - *lo, 2.0f);
    }
}

// Both sides of a frame line: every field written is read back as it was.
TEST(InputRecordTest, FrameChangesRoundTripEveryField) {
    powerlane::RecordedInput before;
    powerlane::RecordedInput now;
    auto& s = now.state;
    s.keys[static_cast<size_t>(engine::Key::Left)] = true;
    s.keys[static_cast<size_t>(engine::Key::Num7)] = true;
    s.mouse = {true, false, true};
    s.mousePosition = {12.5f, 0.1f};
    s.touches = {{1, engine::TouchPhase::Began, {3.0f, 4.0f}, 0},
                 {9, engine::TouchPhase::Canceled, {1e-7f, 1919.99f}, 2}};
    s.acceleration = engine::Vec3(0.1f, -0.98f, 1.0f / 3.0f);
    s.axes = {-1.0f, 0.123456789f, 0.0f, 1.0f};
    s.focused = false;
    now.screen = {390.0f, 844.0f};

    const nlohmann::json line = nlohmann::json::parse(EncodeChanges(before, now).dump());
    powerlane::RecordedInput read;
    std::string why;
    ASSERT_TRUE(DecodeChanges(line, read, why)) << why;
    EXPECT_EQ(read.state.keys, s.keys);
    EXPECT_EQ(read.state.mouse, s.mouse);
    EXPECT_EQ(read.state.mousePosition, s.mousePosition);
    ASSERT_EQ(read.state.touches.size(), 2u);
    EXPECT_EQ(read.state.touches[1].id, 9);
    EXPECT_EQ(read.state.touches[1].phase, engine::TouchPhase::Canceled);
    EXPECT_EQ(read.state.touches[1].position, s.touches[1].position);
    EXPECT_EQ(read.state.touches[1].slot, 2);
    EXPECT_EQ(read.state.acceleration, s.acceleration);
    EXPECT_EQ(read.state.axes, s.axes);
    EXPECT_FALSE(read.state.focused);
    EXPECT_EQ(read.screen, now.screen);

    // An unchanged frame writes nothing, and a sensor that went away is written as such.
    EXPECT_TRUE(EncodeChanges(now, now).empty());
    powerlane::RecordedInput gone = now;
    gone.state.acceleration.reset();
    const auto off = EncodeChanges(now, gone);
    ASSERT_TRUE(off.contains("acceleration"));
    EXPECT_TRUE(off["acceleration"].is_null());
}
