/*
 * Drives the car sideways with joystick, keyboard and tilt input, and checks how far it moves per
 * frame and where it stops. Each case builds a fresh Map, sets the input on its world, steps
 * frames and then reads the player's position; a key or finger stays held until the test releases
 * it. The all-maps test takes its limits from each map's generator, while the other two compare
 * with kRoadEdge. Those two are named after the failure they guard against.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "engine/Shape.h"
#include "player/MapHarness.h"

using namespace map_test;

namespace {

constexpr int kAccelerometer = 1;

// The dot product of two unit quaternions is the cosine of half the angle between them, so a dot
// of 0.5 gives 2 × 60 = 120 degrees. The absolute value makes q and -q, which are the same
// rotation, count as equal, and the cap at 1 keeps a rounding excess from turning acos into NaN.
float YawDifference(const engine::Quat& a, const engine::Quat& b) {
    return glm::degrees(2.0f * std::acos(std::min(std::abs(glm::dot(a, b)), 1.0f)));
}

}  // namespace

TEST(SteeringTest, JoystickHeldToOneSideOvershootsTheRoadEdgeOrLiftsTheCar) {
    struct Case {
        const char* name;
        bool byTouch;  // a finger dragged right inside the joystick; else the Left key
        float edge;
    };
    for (const Case c :
         {Case{"finger dragged right", true, kRoadEdge}, Case{"Left key", false, -kRoadEdge}}) {
        SCOPED_TRACE(c.name);
        Map map;
        map.Frames(1);
        const auto& joystick = *map.Find("Canvas/Joystick")->Get<engine::FollowerJoystick>();
        const engine::Vec2 centre = joystick.Rect().center();
        if (c.byTouch) {
            map.world.input().TouchDown(0, centre);
            map.Frames(1);
            // The press and the drag go into separate frames, and the finger ends at twice the
            // handle's range, well beyond full deflection.
            map.world.input().TouchMove(0,
                                        centre + engine::Vec2(2.0f * joystick.handleRange, 0.0f));
        } else {
            map.world.input().SetKey(engine::Key::Left, true);
        }
        // Full deflection moves 8 units a second: the edge is 13 units away.
        for (int frame = 0; frame < 150; ++frame) {
            map.Frames(1);
            const engine::Vec3 p = map.PlayerPosition();
            ASSERT_FLOAT_EQ(p.y, 0.5f) << "frame " << frame;
            ASSERT_FLOAT_EQ(p.z, 0.0f) << "frame " << frame;
            // Checked on every frame, so an overshoot that is pulled back a frame later still
            // fails.
            ASSERT_LE(std::abs(p.x), kRoadEdge) << "frame " << frame;
        }
        // The bound inside the loop would also hold for a car that never moved; this line proves
        // it arrived. At 8 units a second, 13 units take about 1.6 s.
        EXPECT_FLOAT_EQ(map.PlayerPosition().x, c.edge);
    }
}

// Every map's traffic lanes, from its generator: the car reaches the outermost ones and no
// further, and the paint marks the lanes' edges and the road's.
TEST(SteeringTest, OnEveryMapTheCarReachesEveryLaneAndNothingBeyondAndThePaintMarksTheLanes) {
    for (int buildIndex = 2; buildIndex <= 9; ++buildIndex) {
        SCOPED_TRACE("build index " + std::to_string(buildIndex));
        Map map({.buildIndex = buildIndex});
        map.Frames(1);
        const float lane = map.gen->LaneWidth();
        // GridWidth runs between the centres of the outermost lanes, so the road's surface is one
        // lane wider than it.
        const float outer = 0.5f * map.gen->GridWidth();
        ASSERT_GT(lane, 0.0f);
        float reached[2] = {0.0f, 0.0f};
        for (const engine::Key key : {engine::Key::Left, engine::Key::Right}) {
            map.world.input().SetKey(key, true);
            map.Seconds(4.0f);
            map.world.input().SetKey(key, false);
            // The comparison serves as the index: Left writes slot 0 and Right slot 1. The Right
            // run starts from the left edge, so its 4 s must cover the whole width.
            reached[key == engine::Key::Right] = map.PlayerPosition().x;
        }
        EXPECT_FLOAT_EQ(reached[0], -outer) << "the leftmost lane";
        EXPECT_FLOAT_EQ(reached[1], outer) << "the rightmost lane";

        const engine::Object* road = map.Find("Road");
        ASSERT_NE(road, nullptr);
        EXPECT_NEAR(road->Get<engine::Shape>()->size.x, 2.0f * outer + lane, 1e-4f)
            << "the road's surface ends where its outer lanes do";
        std::set<float> dashes;
        for (const auto& child : road->children()) {
            if (child->name().rfind("Lane", 0) == 0) {
                // Rounding to a thousandth lets the two sets be compared exactly, and dashes that
                // share an x collapse into one entry.
                dashes.insert(std::round(child->position().x * 1000.0f) / 1000.0f);
            }
        }
        std::set<float> edges;
        for (int k = 1; k < map.gen->laneNumber; ++k) {
            // Only the inner edges are listed. With 4 lanes of width 2, outer is 3 and k = 1 to 3
            // gives -2, 0 and 2.
            edges.insert(std::round((-outer - 0.5f * lane + lane * k) * 1000.0f) / 1000.0f);
        }
        EXPECT_EQ(dashes, edges) << "dashes between the lanes";
        for (const char* name : {"EdgeLeft", "EdgeRight"}) {
            const engine::Object* line = road->Find(name);
            ASSERT_NE(line, nullptr) << name;
            const float x = line->position().x;
            const float half = 0.5f * line->Get<engine::Shape>()->size.x;
            EXPECT_NEAR(std::abs(x) + half, outer + 0.5f * lane, 1e-4f) << name;
        }
    }
}

TEST(SteeringTest, TiltMovesTheCarWithoutASensorOrByTheWrongAmount) {
    struct Case {
        const char* name;
        std::optional<engine::Vec3> acceleration;
        engine::Key key;  // held throughout; Unknown for none
        float dt, timeScale;
        // Expected change of x over one frame, with dt and timeScale already applied.
        float perFrame;
        bool logged;
    };
    using engine::Key;
    const Case cases[] = {
        {"0.5 g to the right", engine::Vec3(0.5f, 0.0f, 0.0f), Key::Unknown, kFrame, 1.0f, 0.5f,
         true},
        {"no sensor", std::nullopt, Key::Unknown, kFrame, 1.0f, 0.0f, false},
        // The desktop has no sensor: the arrow keys (or A and D) tilt it instead, by a rate per
        // second.
        {"no sensor, Left key", std::nullopt, Key::Left, kFrame, 1.0f, -0.5f, false},
        {"no sensor, A key", std::nullopt, Key::A, kFrame, 1.0f, -0.5f, false},
        {"no sensor, D key", std::nullopt, Key::D, kFrame, 1.0f, 0.5f, false},
        {"no sensor, Left key, 30 frames a second", std::nullopt, Key::Left, 2.0f * kFrame, 1.0f,
         -1.0f, false},
        {"no sensor, Left key, half time", std::nullopt, Key::Left, kFrame, 0.5f, -0.25f, false},
        {"no sensor, Left key, time stopped", std::nullopt, Key::Left, kFrame, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map({.inputMethod = kAccelerometer});
        map.world.input().SetAcceleration(c.acceleration);
        // With Key::Unknown this passes false, so the cases without a key need no branch.
        map.world.input().SetKey(c.key, c.key != Key::Unknown);
        map.Frames(1);
        EXPECT_EQ(map.console.Contains("Accelerometer is enabled"), c.logged);
        map.world.time().timeScale = c.timeScale;
        // Short of the outermost lane at the fastest rate.
        for (int frame = 0; frame < 8; ++frame) {
            // Measured anew before each frame, because the setup frame above may already have
            // moved the car.
            const float x = map.PlayerPosition().x;
            map.Frames(1, c.dt);
            EXPECT_NEAR(map.PlayerPosition().x - x, c.perFrame, 1e-3f) << "frame " << frame;
        }
        map.world.time().timeScale = 1.0f;
        if (c.acceleration && c.perFrame > 0.0f) {
            // The body turns towards -(0.5 × 0.5) degrees of yaw.
            map.Seconds(10.0f);
            EXPECT_LT(YawDifference(map.player->object().rotation(),
                                    engine::EulerDegrees({0.0f, -0.25f, 0.0f})),
                      0.01f);
            EXPECT_FLOAT_EQ(map.PlayerPosition().x, kRoadEdge);
        }
    }
}
