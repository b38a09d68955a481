/*
 * Drops traffic cars at chosen offsets from the player's car and checks what each contact does:
 * the code it reports, the life it costs, the sideways push, and what still works after defeat.
 * Each case builds a fresh Map, so lives, codes and feedback counts start over. Map::Crash places
 * a car of another level, steps one frame for the contact and destroys it, while the codes pile up
 * in map.codes. Most test names state the failure they guard against, not the expected result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Feedback.h"
#include "engine/Tween.h"
#include "player/MapHarness.h"
#include "run/GameState.h"
#include "traffic/Obstacle.h"
#include "traffic/Perk.h"

using namespace map_test;

namespace {

constexpr const char* kCrashSound = "sound_7_crash_18368_1464638002";
constexpr int kSideLeft = 0, kFront = 1, kSideRight = 2, kSameLevel = 10;

// A running count for the whole map, so a test needs a fresh map or an earlier count to compare
// with.
int FeedbacksPlayed(const Map& map) {
    return map.Find("CrashFeedback")->Get<engine::FeedbackPlayer>()->timesPlayed();
}

}  // namespace

TEST(ContactsTest, CrashReportsTheWrongSideOrBlamesADeadCentreContact) {
    struct Case {
        const char* name;
        engine::Vec3 offset;  // of the other car from the player's
        std::vector<int> codes;
    };
    // A front hit needs the car ahead by strictly more than it is aside: {0.5, 0, 1} gives kFront,
    // while the tie at {1, 0, 1} goes to the side. Behind the player the sign of x picks the side,
    // and x = 0 there, or at dead centre, gives no code at all.
    const Case cases[] = {
        {"ahead by more than aside", kAhead, {kFront}},
        {"straight ahead", {0.0f, 0.0f, 1.0f}, {kFront}},
        {"ahead as much as aside, right", {1.0f, 0.0f, 1.0f}, {kSideRight}},
        {"ahead as much as aside, left", {-1.0f, 0.0f, 1.0f}, {kSideLeft}},
        {"behind, right", {0.5f, 0.0f, -1.0f}, {kSideRight}},
        {"far behind, left", {-0.5f, 0.0f, -3.0f}, {kSideLeft}},
        {"dead centre", {0.0f, 0.0f, 0.0f}, {}},
        {"dead behind", {0.0f, 0.0f, -2.0f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map;
        map.PastCooldown();
        map.Crash(c.offset);
        EXPECT_EQ(map.codes, c.codes);
        EXPECT_EQ(map.gm->lives, c.codes.empty() ? 3 : 2);
        // Every crash is heard and seen, blamed or not.
        EXPECT_TRUE(map.Playing(kCrashSound));
        EXPECT_TRUE(map.player->object().Get<engine::TweenAnimator>()->IsPlaying("crash"));
        EXPECT_EQ(FeedbacksPlayed(map), 1);
        // Damage and aura go with a lost life, so a contact without a code must show neither.
        EXPECT_EQ(map.Shown("Player/Damage1"), !c.codes.empty());
        EXPECT_EQ(map.Shown("Player/SafeAura"), !c.codes.empty());
    }
}

TEST(ContactsTest, SidePushGoesTheWrongWayOrLengthOrStopsAtTheRoadEdge) {
    // Frames of 5 ms divide the push's 0.02 s steps.
    constexpr float kFine = 1.0f / 200.0f;
    struct Case {
        const char* name;
        int inputMethod;
        bool fromLeftEdge;  // driven to x = -13 first, by the desktop's simulated tilt
        engine::Vec3 offset;
        int moves;
        float pushedBy;
    };
    // A full push is 14 moves of 0.3, 4.2 in all, away from the side that was hit. From the left
    // edge at x = -10 it ends at -14.2, so a clamp to the road must not shorten it.
    const Case cases[] = {
        {"hit on the right", 2, false, kRightSide, 14, -4.2f},
        {"hit on the left", 2, false, {-1.0f, 0.0f, -1.0f}, 14, 4.2f},
        {"hit on the right at the left edge", 1, true, kRightSide, 14, -4.2f},
        // Closer to the centre line than the car's width / 2.5 (0.76) pushes nothing.
        {"hit close to the centre line", 2, false, {0.7f, 0.0f, 0.0f}, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map({.inputMethod = c.inputMethod});
        map.Frames(1);
        if (c.fromLeftEdge) {
            map.world.input().SetKey(engine::Key::Left, true);
            map.Seconds(1.0f);
            map.world.input().SetKey(engine::Key::Left, false);
            map.Frames(1);
            ASSERT_FLOAT_EQ(map.PlayerPosition().x, -kRoadEdge);
        }
        const float start = map.PlayerPosition().x;
        map.Crash(c.offset, kFine);
        // Positions from before and after Crash both go in, because its own frame can already hold
        // the first move.
        std::vector<float> x{start, map.PlayerPosition().x};
        for (int i = 0; i < 80; ++i) {  // 0.4 s, within the control freeze
            map.Frames(1, kFine);
            x.push_back(map.PlayerPosition().x);
        }
        int moves = 0;
        for (size_t i = 1; i < x.size(); ++i) {
            // With four frames to a push step, x stands still between moves, so an exact
            // comparison counts each move once.
            if (x[i] != x[i - 1]) {
                ++moves;
                EXPECT_NEAR(x[i] - x[i - 1], c.pushedBy / 14.0f, 1e-4f);
            }
        }
        EXPECT_EQ(moves, c.moves);
        EXPECT_NEAR(x.back() - start, c.pushedBy, 1e-4f);
    }
}

TEST(ContactsTest, SideHitDuringAControlFreezePushes) {
    Map map({.inputMethod = 2});
    map.Frames(1);
    map.Crash(kAhead);  // a front hit: a freeze, and no push
    ASSERT_FALSE(map.player->HasControl());
    // Taken after the front hit, so a later change could only come from the side hit; the 0.4 s
    // below outlasts a full push of 14 steps of 0.02 s, 0.28 s.
    const float x = map.PlayerPosition().x;
    map.Crash(kRightSide);
    map.Seconds(0.4f);
    EXPECT_FLOAT_EQ(map.PlayerPosition().x, x);
}

TEST(ContactsTest, DefeatedRunSteersOrReportsCrashesOrMergesOrDropsRoadEffects) {
    Map map;
    map.LoseAllLives();
    map.Seconds(2.1f);
    ASSERT_EQ(map.gm->CurrentGameState(), GameState::Pause);
    // Drops the codes of the hits that lost the run, so that anything found later is new.
    map.codes.clear();

    const engine::Vec3 before = map.PlayerPosition();
    map.world.input().SetKey(engine::Key::Right, true);
    map.Seconds(0.5f);
    map.world.input().SetKey(engine::Key::Right, false);
    EXPECT_EQ(map.PlayerPosition(), before);

    const int feedbacks = FeedbacksPlayed(map);
    map.Crash(kAhead);
    map.Crash(kRightSide);
    EXPECT_TRUE(map.codes.empty());
    EXPECT_EQ(map.gm->lives, 0);
    EXPECT_EQ(FeedbacksPlayed(map), feedbacks);
    EXPECT_EQ(map.PlayerPosition(), before);

    // A lost run stays lost: no merge either.
    map.Merge();
    EXPECT_TRUE(map.codes.empty());
    EXPECT_EQ(map.gm->CurrentLevel(), 0);
    EXPECT_EQ(map.gm->lives, 0);

    // Defeat stops steering, crashes and merges, but the road still acts on the car: oil must
    // start a skid.
    map.PlaceObject("Prefabs/Obstacles/Oil", {0.0f, 0.0f, 0.0f});
    map.Frames(1);
    EXPECT_TRUE(map.player->Skidding());
}

// A head-on hit backs the road away and brings the same car straight back a little after the
// damage cooldown. Held still behind it, the car must not lose a second life to it: the returning
// car passes through and on behind, on every map's speeds.
TEST(ContactsTest, ACarHitHeadOnComesBackThroughTheCarWithoutASecondHit) {
    for (int buildIndex = 2; buildIndex <= 9; ++buildIndex) {
        SCOPED_TRACE("build index " + std::to_string(buildIndex));
        Map map({.quietRoad = false, .buildIndex = buildIndex});
        // Null through the warm-up, so the lambda moves every car aside; once set, the chosen car
        // alone is left on the road.
        NPCCar* hit = nullptr;
        // Everything but the one car drives well off the road.
        auto clearTheRoad = [&] {
            for (const auto& car : map.gen->CarList()) {
                if (car.get() != hit) {
                    car->object().SetPosition({60.0f, 0.5f, car->object().position().z});
                }
            }
            for (const auto& perk : map.gen->PerksList()) {
                perk->object().SetPosition({60.0f, 0.5f, perk->object().position().z});
            }
            for (const auto& obstacle : map.gen->ObstacleList()) {
                obstacle->object().SetPosition({60.0f, 0.0f, obstacle->object().position().z});
            }
        };
        for (int frame = 0; frame < 450; ++frame) {  // past the ramp-up and the first cooldown
            clearTheRoad();
            map.Frames(1);
        }
        ASSERT_FALSE(map.gen->CarList().empty());
        hit = map.gen->CarList().front().get();
        // Another level than the player's, or the contact would merge instead of crash.
        hit->carLevel = static_cast<CarLevel>(map.OtherLevel());
        hit->object().SetPosition(map.PlayerPosition() + engine::Vec3(0.0f, 0.0f, 4.5f));
        map.codes.clear();
        const int lives = map.gm->lives;
        bool passed = false;
        for (int frame = 0; frame < 480 && !passed; ++frame) {
            clearTheRoad();
            map.Frames(1);
            // A car that has gone inactive counts as passed too, in case it is retired before it
            // gets behind z = -4.
            passed = !hit->object().activeInHierarchy() || hit->object().position().z < -4.0f;
        }
        // Exactly one front code and one life in up to 480 frames (8 s): a second hit on the way
        // back would show here.
        EXPECT_EQ(map.codes, std::vector<int>{kFront});
        EXPECT_EQ(map.gm->lives, lives - 1);
        EXPECT_TRUE(passed) << "the car never came back past";
    }
}
