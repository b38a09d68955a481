#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "game/GameTypes.h"
#include "player/PlayerController.h"
#include "run/GameManager.h"
#include "traffic/CarsGenerator.h"
#include "traffic/NPCCar.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMap = 2;

// Enough of one frame of the road to tell two runs apart.
struct Frame {
    float playerX = 0.0f;
    int level = 0;
    int lives = 0;
    size_t cars = 0;
    float carsZ = 0.0f;  // summed, so a car out of place shows
    bool operator==(const Frame&) const = default;
};

struct Trace {
    std::vector<Frame> frames;
    // What went into the input before each frame.
    std::vector<float> deflections;
    std::vector<bool> fired;
    int taps = 0;
    int tapsUnarmed = 0;
    int armedFrames = 0;
    int merges = 0;
};

Frame Look() {
    Frame f;
    const GameManager* gm = GameManager::Instance();
    const PlayerController* player = PlayerController::Instance();
    if (!gm || !player) {
        return f;
    }
    f.playerX = player->object().position().x;
    f.level = gm->CurrentLevel();
    f.lives = gm->lives;
    for (const auto& car : gm->Generator()->CarList()) {
        if (car) {
            ++f.cars;
            f.carsZ += car->object().position().z;
        }
    }
    return f;
}

// A run of the map driven by the bot, or by a recording of what the bot put into the input.
Trace Play(uint64_t seed, int frames, const Trace* replay = nullptr,
           powerlane::AutopilotProfile profile = powerlane::AutopilotProfile::Expert()) {
    Trace run;
    powerlane::RegisterGameTypes();
    engine::Random::Seed(seed);
    engine::World world(POWERLANE_TEST_CONTENT_DIR, POWERLANE_TEST_GENERATED_DIR);
    world.LoadSceneNow(kMap);
    PlayerController::Instance()->OnCarCollision.Subscribe([&run](int code) {
        run.merges += code == static_cast<int>(CollisionCode::SameLevel) ? 1 : 0;
    });
    powerlane::Autopilot bot(profile);
    for (int i = 0; i < frames; ++i) {
        const bool armed = PlayerController::Instance()->CurrentWeapon() != nullptr;
        run.armedFrames += armed ? 1 : 0;
        if (replay) {
            world.input().SetAxis(engine::GamepadAxis::LeftX, replay->deflections[i]);
            if (replay->fired[i]) {
                world.input().TapKey(engine::Key::U);
            }
        } else {
            const int64_t before = bot.fireTaps();
            bot.Drive(world);
            const bool tapped = bot.fireTaps() > before;
            run.deflections.push_back(bot.deflection());
            run.fired.push_back(tapped);
            run.taps += tapped ? 1 : 0;
            run.tapsUnarmed += tapped && !armed ? 1 : 0;
        }
        world.Step(kFrame);
        run.frames.push_back(Look());
    }
    return run;
}

}  // namespace

TEST(AutopilotTest, TheSameSeedDrivesTheSameRun) {
    const Trace a = Play(5, 900);
    const Trace b = Play(5, 900);
    EXPECT_EQ(a.deflections, b.deflections);
    EXPECT_EQ(a.fired, b.fired);
    EXPECT_TRUE(a.frames == b.frames);
}

// Replaying only what the bot put into the input gives the very same run, so the bot changed
// nothing else.
TEST(AutopilotTest, ActsOnlyThroughTheJoystickAndTheFireKey) {
    const Trace driven = Play(5, 900);
    const Trace replayed = Play(5, 900, &driven);
    ASSERT_EQ(driven.frames.size(), replayed.frames.size());
    for (size_t i = 0; i < driven.frames.size(); ++i) {
        ASSERT_TRUE(driven.frames[i] == replayed.frames[i]) << "frame " << i;
    }
    float widest = 0.0f;
    for (const Frame& f : driven.frames) {
        widest = std::max(widest, std::abs(f.playerX));
    }
    EXPECT_GT(widest, 2.0f) << "the bot should have steered";
}

TEST(AutopilotTest, FiresOnlyWhileArmed) {
    // The first seed on which the car picks up a launcher early and meets traffic in its line.
    Trace run;
    for (uint64_t seed = 1; seed <= 12 && run.armedFrames == 0; ++seed) {
        run = Play(seed, 40 * 60);
    }
    ASSERT_GT(run.armedFrames, 0) << "no launcher was picked up on any seed";
    EXPECT_GT(run.taps, 0);
    EXPECT_EQ(run.tapsUnarmed, 0);
}

TEST(AutopilotTest, MergesWithinAShortRun) {
    const Trace run = Play(1, 20 * 60);
    EXPECT_GE(run.merges, 1);
    EXPECT_GE(run.frames.back().level, 1);
}

// The person-like profile's stick moves only a reaction time after it first sees the road, and it
// still plays the map; the soak's bot never merges, where the default one does on the same seed.
TEST(AutopilotTest, ProfilesReactLateOrNeverMerge) {
    using powerlane::AutopilotProfile;
    const Trace human = Play(1, 40 * 60, nullptr, AutopilotProfile::Human());
    const int firstMove =
        static_cast<int>(std::find_if(human.deflections.begin(), human.deflections.end(),
                                      [](float d) { return d != 0.0f; }) -
                         human.deflections.begin());
    const Trace expert = Play(1, 40 * 60);
    const int expertFirst =
        static_cast<int>(std::find_if(expert.deflections.begin(), expert.deflections.end(),
                                      [](float d) { return d != 0.0f; }) -
                         expert.deflections.begin());
    EXPECT_EQ(firstMove - expertFirst, 15) << "a quarter second at 60 frames a second";
    EXPECT_GE(human.merges, 1);

    const Trace cautious = Play(1, 40 * 60, nullptr, AutopilotProfile::NeverMerge());
    EXPECT_GE(expert.merges, 1);
    EXPECT_EQ(cautious.merges, 0);
}
