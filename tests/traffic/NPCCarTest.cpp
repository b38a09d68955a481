/*
 * Drives a single traffic car through contacts, highlighting, movement and its collision
 * animation. The first three tests build a FieldScene, place the car with MakeCar and read back
 * its events, children or transforms; a contact needs a world step to take effect, while
 * highlighting and movement act at once. The animation test builds a world of its own. Some test
 * names state the failure they guard against, not the expected result.
 */
#include "traffic/NPCCar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "engine/Audio.h"
#include "engine/Tween.h"
#include "traffic/TrafficTestSupport.h"

using namespace traffic_test;

namespace {

// The returned pointer is borrowed from the scene's world and must not be used after `field` is
// gone.
NPCCar* MakeCar(FieldScene& field, const engine::Vec3& at) {
    return field.world
        .Instantiate(field.Template("Prefabs/Cars/Car8"), at, engine::IdentityRotation())
        ->Get<NPCCar>();
}

// Hidden markers are included, so the count shows whether a marker was reused or a second one
// made.
std::vector<engine::Object*> Markers(const NPCCar& car) {
    std::vector<engine::Object*> markers;
    for (const auto& child : car.object().children()) {
        if (child->name() == "Highlight") {
            markers.push_back(child.get());
        }
    }
    return markers;
}

}  // namespace

TEST(NPCCarTest, ContactTakesTheCarOffTheRoadForTheWrongTagOrTwice) {
    struct Case {
        const char* tag;
        int raised;
        bool blowingUp;
        bool sound;
    };
    // CarTrigger and Projectile each raise the event once, but only the projectile blows the car
    // up and plays the explosion. The other tags must have no effect.
    const Case cases[] = {{"CarTrigger", 1, false, false},
                          {"Projectile", 1, true, true},
                          {"Untagged", 0, false, false},
                          {"Player", 0, false, false},
                          {"Border", 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        FieldScene field(51);
        const auto sources = AddSound(field.world);
        const engine::Vec3 at(0.0f, 1.0f, 60.0f);
        NPCCar* car = MakeCar(field, at);
        int raised = 0;
        NPCCar* raisedWith = nullptr;
        car->offTheRoad.Subscribe([&](NPCCar* leaving) {
            ++raised;
            raisedWith = leaving;
        });
        Probe(field.world, c.tag, at);
        field.world.Step(kStep);
        EXPECT_EQ(raised, c.raised);
        if (c.raised) {
            EXPECT_EQ(raisedWith, car);
        }
        EXPECT_EQ(car->isBlowingUp(), c.blowingUp);
        EXPECT_EQ(Playing(sources, kExplosion), c.sound ? 1 : 0);
        // The car itself neither hides nor moves.
        EXPECT_TRUE(car->object().activeSelf());
        EXPECT_EQ(car->object().position(), at);
    }
}

TEST(NPCCarTest, HighlightStacksMarkersOrLosesItsMarker) {
    enum Op { On, Off };
    struct Case {
        std::vector<Op> ops;
        std::vector<bool> markers;  // active flag of each marker, oldest first
    };
    // The first On makes the marker and later ones reuse it. Off hides it without removing it, and
    // Off before any On makes none.
    const Case cases[] = {{{Off}, {}},
                          {{On, On}, {true}},
                          {{On, Off}, {false}},
                          {{On, Off, On}, {true}},
                          {{On, Off, Off, On, On}, {true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.markers));
        FieldScene field;
        const engine::Vec3 at(4.0f, 1.0f, 30.0f);
        NPCCar* car = MakeCar(field, at);
        for (const Op op : c.ops) {
            op == On ? car->HighLight() : car->HighlightOff();
        }
        const auto markers = Markers(*car);
        ASSERT_EQ(markers.size(), c.markers.size());
        for (size_t i = 0; i < markers.size(); ++i) {
            EXPECT_EQ(markers[i]->activeSelf(), c.markers[i]) << "marker " << i;
            // Placed as the template places it, relative to the car.
            EXPECT_EQ(markers[i]->position(), at + engine::Vec3(0.0f, 2.0f, 0.0f));
        }
        // The empty case is tested first because back() on an empty vector is undefined.
        EXPECT_EQ(car->highlighted(), !c.markers.empty() && c.markers.back());
        if (!markers.empty()) {
            EXPECT_EQ(car->highlight(), markers.back());
        }
    }
}

TEST(NPCCarTest, MoveForwardTurnsWheelsThatMayNotTurnOrMovesTheWrongWay) {
    const char* wheels[] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
    for (const bool rotatable : {false, true}) {
        for (const float speed : {6.0f, -6.0f}) {
            SCOPED_TRACE(std::string(rotatable ? "rotatable" : "fixed") + " wheels, speed " +
                         std::to_string(speed));
            FieldScene field;
            // Stepping before the car exists gives deltaTime a real frame length without the step
            // touching the car.
            field.world.Step(kStep);
            NPCCar* car = MakeCar(field, engine::Vec3(0.0f, 1.0f, 40.0f));
            car->wheelsRotatable = rotatable;
            std::vector<engine::Quat> before;
            for (const char* w : wheels) {
                before.push_back(car->object().Find(w)->localRotation());
            }
            const float dt = field.world.time().deltaTime;
            car->MoveForward(speed, 300.0f);
            // Forward means towards lower z: speed 6 lowers z by 6 * dt, and speed -6 raises it by
            // as much.
            EXPECT_NEAR(car->object().position().z, 40.0f - speed * dt, 1e-5f);
            // The second argument is in degrees per second about the x axis. Multiplying the turn
            // on the right applies it in the wheel's own frame.
            const engine::Quat turn = engine::EulerDegrees({300.0f * dt, 0.0f, 0.0f});
            for (size_t i = 0; i < 4; ++i) {
                const engine::Quat now = car->object().Find(wheels[i])->localRotation();
                const engine::Quat expected = rotatable ? before[i] * turn : before[i];
                // q and -q are the same rotation, so the absolute dot product is compared; it is 1
                // for equal unit quaternions.
                EXPECT_NEAR(std::abs(glm::dot(now, expected)), 1.0f, 1e-6f) << wheels[i];
            }
        }
    }
}

TEST(NPCCarTest, CollisionAnimationDoesNotPlay) {
    // The game types are registered first, because the prefab instantiated below carries a game
    // component.
    powerlane::RegisterGameTypes();
    engine::World world(kGameContent, kGameGenerated);
    auto* car = world.Instantiate(world.content().GetTemplate("Prefabs/Cars/Car2"))->Get<NPCCar>();
    auto* animator = car->object().Get<engine::TweenAnimator>();
    ASSERT_NE(animator, nullptr);
    world.Step(kStep);
    // The animator has to be idle before the call, or the next check would prove nothing.
    EXPECT_FALSE(animator->AnyPlaying());
    car->AnimateCollision();
    EXPECT_TRUE(animator->AnyPlaying());
    // Again while it plays: from the start once more, still playing.
    world.Step(kStep);
    car->AnimateCollision();
    EXPECT_TRUE(animator->AnyPlaying());
}
