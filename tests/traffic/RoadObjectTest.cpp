/*
 * Puts obstacles and pick-ups on the road, makes something overlap them, steps the world and looks
 * at who was told and who is still active. A contact found during a step reaches the subscribers
 * of onContact; an obstacle stays active afterwards, while a pick-up goes inactive once it has
 * been announced. Other tests call MoveForward directly or check the class that a prefab yields.
 * Test names state the failure that the test would catch, not the expected behaviour.
 */
#include "traffic/RoadObject.h"

#include <gtest/gtest.h>

#include <string>

#include "traffic/Obstacle.h"
#include "traffic/Perk.h"
#include "traffic/SimpleObstacle.h"
#include "traffic/SlowTimePerk.h"
#include "traffic/TrafficTestSupport.h"
#include "traffic/WeaponBox.h"

using namespace traffic_test;

namespace {

// The result is tied to the field's world, so callers keep the field in scope for as long as they
// use the pointer.
RoadObject* Make(FieldScene& field, const char* prefab, const engine::Vec3& at) {
    return field.world.Instantiate(field.Template(prefab), at, engine::IdentityRotation())
        ->Get<RoadObject>();
}

}  // namespace

TEST(RoadObjectTest, ObstacleContactIsMissedOrTakesTheObstacleAway) {
    FieldScene field;
    const engine::Vec3 at(0.0f, 0.0f, 50.0f);
    RoadObject* obstacle = Make(field, "Prefabs/Obstacles/Block", at);
    ASSERT_NE(dynamic_cast<SimpleObstacle*>(obstacle), nullptr);
    int raised = 0;
    obstacle->onContact.Subscribe([&](RoadObject* self, engine::BoxCollider* other) {
        ++raised;
        EXPECT_EQ(self, obstacle);
        EXPECT_NE(other, nullptr);
    });
    engine::BoxCollider* probe = Probe(field.world, "Player", at);
    // Each pass has one step overlapping and one step apart. The step apart must raise nothing: a
    // stray event there would make the second pass count 3 instead of 2.
    for (int contact = 1; contact <= 3; ++contact) {
        field.world.Step(kStep);
        EXPECT_EQ(raised, contact);
        EXPECT_TRUE(obstacle->object().activeSelf());
        // Five units up lifts the one-unit probe clear of the block, so putting it back makes a
        // new contact.
        probe->object().SetPosition(at + engine::Vec3(0.0f, 5.0f, 0.0f));
        field.world.Step(kStep);
        probe->object().SetPosition(at);
    }
}

TEST(RoadObjectTest, PickUpOutlivesItsFirstContactOrHidesBeforeItIsAnnounced) {
    struct Case {
        const char* prefab;
        // Either a tag for a probe or the marker text "traffic car", which spawns a real car
        // prefab instead.
        const char* toucher;
    };
    const Case cases[] = {{"Prefabs/Perks/Slow", "Player"},
                          {"Prefabs/Perks/Slow", "CarTrigger"},
                          {"Prefabs/Perks/Box", "traffic car"},
                          {"Prefabs/Perks/Box", "Untagged"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefab) + " touched by " + c.toucher);
        FieldScene field;
        const engine::Vec3 at(0.0f, 1.0f, 50.0f);
        RoadObject* perk = Make(field, c.prefab, at);
        ASSERT_NE(dynamic_cast<Perk*>(perk), nullptr);
        int raised = 0;
        bool activeWhenAnnounced = false;
        perk->onContact.Subscribe([&](RoadObject* self, engine::BoxCollider*) {
            ++raised;
            // The state has to be sampled inside the callback, because the pick-up is already
            // inactive by the time Step returns. This is what proves the order: announce first,
            // then hide.
            activeWhenAnnounced = self->object().activeSelf();
        });
        if (std::string(c.toucher) == "traffic car") {
            field.world.Instantiate(field.Template("Prefabs/Cars/Car2"), at,
                                    engine::IdentityRotation());
        } else {
            Probe(field.world, c.toucher, at);
        }
        field.world.Step(kStep);
        EXPECT_EQ(raised, 1);
        EXPECT_TRUE(activeWhenAnnounced);
        EXPECT_FALSE(perk->object().activeSelf());
        // Hidden, it meets nothing more.
        Probe(field.world, "Player", at);
        // A fresh probe now stands on the same spot, so a hidden pick-up that still took part in
        // contacts would raise the count to 2.
        field.world.Step(kStep);
        EXPECT_EQ(raised, 1);
    }
}

TEST(RoadObjectTest, ContactWithoutSubscribersFailsOrLeavesThePickUp) {
    FieldScene field;
    engine::ConsoleCapture capture;
    RoadObject* obstacle = Make(field, "Prefabs/Obstacles/Block", {0.0f, 0.0f, 50.0f});
    RoadObject* perk = Make(field, "Prefabs/Perks/Slow", {0.0f, 1.0f, 70.0f});
    // The two objects lie 20 units apart, so each probe touches just one of them.
    Probe(field.world, "Player", {0.0f, 0.0f, 50.0f});
    Probe(field.world, "Player", {0.0f, 1.0f, 70.0f});
    field.world.Step(kStep);
    EXPECT_TRUE(obstacle->object().activeSelf());
    EXPECT_FALSE(perk->object().activeSelf());
    // An after-effect's announcement carries no collider.
    obstacle->OnContact(nullptr);
    // An exception inside a step is logged rather than passed on, so the captured console is the
    // only place where a failing contact handler would show.
    EXPECT_EQ(FailedSteps(capture.Lines()), 0);
}

TEST(RoadObjectTest, MoveForwardGoesTheWrongWayOrIgnoresTheFrameTime) {
    for (const float speed : {9.0f, -9.0f}) {
        SCOPED_TRACE(speed);
        FieldScene field;
        // MoveForward is called outside a step and relies on the world's current frame time, so
        // one step runs first to set it. With a frame time of zero, both signs of speed would
        // leave z at 30 and prove nothing.
        field.world.Step(kStep);
        RoadObject* objects[] = {Make(field, "Prefabs/Obstacles/Block", {2.0f, 0.0f, 30.0f}),
                                 Make(field, "Prefabs/Perks/Slow", {-2.0f, 1.0f, 30.0f})};
        for (RoadObject* object : objects) {
            object->MoveForward(speed);
            const engine::Vec3 p = object->object().position();
            // Positive speed brings the object nearer: at 9 and a frame of 1/60 the shift is 0.15,
            // so z becomes 29.85, and at -9 it becomes 30.15.
            EXPECT_NEAR(p.z, 30.0f - speed * field.world.time().deltaTime, 1e-5f);
            EXPECT_EQ(std::abs(p.x), 2.0f);
        }
    }
}

TEST(RoadObjectTest, KindsLoseTheirClassOrTheirValues) {
    FieldScene field;
    RoadObject* slow = Make(field, "Prefabs/Perks/Slow", {0.0f, 1.0f, 30.0f});
    RoadObject* box = Make(field, "Prefabs/Perks/Box", {4.0f, 1.0f, 30.0f});
    RoadObject* block = Make(field, "Prefabs/Obstacles/Block", {-4.0f, 0.0f, 30.0f});
    // A fatal assertion, since the next line dereferences the result of the same cast.
    ASSERT_NE(dynamic_cast<SlowTimePerk*>(slow), nullptr);
    EXPECT_EQ(dynamic_cast<SlowTimePerk*>(slow)->Duration(), 3.0f);
    EXPECT_TRUE(slow->MovesInFlow());
    ASSERT_NE(dynamic_cast<WeaponBox*>(box), nullptr);
    EXPECT_EQ(dynamic_cast<WeaponBox*>(box)->WeaponObject(), nullptr);
    EXPECT_EQ(dynamic_cast<Perk*>(block), nullptr);
    EXPECT_NE(dynamic_cast<Obstacle*>(block), nullptr);
    EXPECT_FALSE(block->MovesInFlow());
}

// On the game's map road objects touch one another: an obstacle over a pick-up consumes the
// pick-up, and obstacles that meet stay where they are.
TEST(RoadObjectTest, RoadObjectsOfTheMapTouchOneAnother) {
    struct Case {
        const char* below;
        const char* above;
        // Whether each object is still active after the touch; two pick-ups that meet both go,
        // hence the pair of false values in the third case.
        bool belowStays, aboveStays;
    };
    const Case cases[] = {
        {"Prefabs/Perks/SlowTime", "Prefabs/Obstacles/Barrier", false, true},
        {"Prefabs/Perks/WeaponBox", "Prefabs/Obstacles/Oil", false, true},
        {"Prefabs/Perks/SlowTime", "Prefabs/Perks/WeaponBox", false, false},
        {"Prefabs/Obstacles/Spikes", "Prefabs/Obstacles/Barrier", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.below) + " under " + c.above);
        // Type registration comes before the world is built and is repeated for every case, so it
        // has to tolerate repeated calls.
        powerlane::RegisterGameTypes();
        engine::World world(kGameContent, kGameGenerated);
        world.LoadSceneNow(2);
        world.Step(kStep);
        // Far ahead of the player's car and the traffic's first block.
        const engine::Vec3 at(0.0f, 0.0f, 400.0f);
        engine::Object* below =
            world.Instantiate(world.content().GetTemplate(c.below), at, engine::IdentityRotation());
        // The lower object first spends a step alone. If something on the map consumed it, the
        // assertion below would stop the test before the upper object could be blamed.
        world.Step(kStep);
        ASSERT_TRUE(below->activeSelf());
        engine::Object* above =
            world.Instantiate(world.content().GetTemplate(c.above), at, engine::IdentityRotation());
        world.Step(kStep);
        world.Step(kStep);
        EXPECT_EQ(below->activeSelf(), c.belowStays);
        EXPECT_EQ(above->activeSelf(), c.aboveStays);
    }
}
