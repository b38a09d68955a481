/*
 * Fires rockets from a launcher mounted on the player's car and checks how they fly, when they
 * expire and what the first contact does to them and to the thing hit. A test builds a fresh Road,
 * lets the launcher's cooldown run out through ReadyToFire, puts something in the rocket's path if
 * it needs to, and presses the fire button. From there it steps the world and watches the rocket
 * or its target, often through references that turn false once the object is gone. Several test
 * names state the failure being looked for, so their expectations assert the opposite.
 */
#include "weapons/Projectile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "traffic/NPCCar.h"
#include "traffic/Obstacle.h"
#include "weapons/WeaponScene.h"

using namespace weapons_test;

namespace {

// Road::Playing compares this whole string with the clip names of the playing sources, so a
// renamed clip has to be renamed here too.
constexpr const char* kExplosionSound = "sound_4_mixkit_explosion_and_glass_debris_1701";

// A mounted launcher whose first shot is due.
Weapon* ReadyToFire(Road& road) {
    Weapon* weapon = road.Mount();
    if (weapon) {
        // The template's cooldown of 0.6 s takes 39 frames: 38 make 0.594 s, 39 make 0.609 s. A
        // failed mount skips the wait and returns null, which callers assert on.
        road.Frames(FramesPast(weapon->cooldown));
    }
    return weapon;
}

// Where the rocket of the next shot flies, `ahead` units past the muzzle, at `height` above the
// road.
engine::Vec3 InPath(const Road& road, float ahead, float height) {
    // The muzzle is read at the call, so place the target and fire without stepping the world in
    // between.
    const engine::Vec3 muzzle = road.Muzzle();
    return {muzzle.x, height, muzzle.z + ahead};
}

template <typename T>
bool Holds(const std::vector<engine::Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [item](const auto& r) { return r.SameAs(item); });
}

}  // namespace

TEST(ProjectileTest, RocketThatMeetsNothingLingersOrExplodes) {
    Road road;
    ASSERT_NE(ReadyToFire(road), nullptr);
    ASSERT_EQ(road.Fire(), 1);
    engine::Ref<Projectile> rocket(road.Any<Projectile>());
    int explosions = 0;
    rocket->explode.Subscribe([&](Projectile*, engine::Object*) { ++explosions; });
    // A scene object of its own, not the car's, leaving from the muzzle.
    EXPECT_EQ(rocket->object().parent(), nullptr);
    EXPECT_EQ(rocket->object().position(), road.Muzzle());
    const float launchedAt = rocket->object().position().z;

    road.Frames(1);  // its start step
    // The lifetime counts from the start step. FramesFor(3.0f) is 192, so the rocket must survive
    // 191 more frames here and be gone after the 192nd, which follows the loop.
    for (int frame = 1; frame < FramesFor(3.0f); ++frame) {
        road.Frames(1);
        ASSERT_TRUE(rocket) << "gone after " << frame << " frames";
    }
    // At the 80 units per second that the speed test expects, 191 frames cover about 239 units, so
    // 100 leaves a wide margin.
    EXPECT_GT(rocket->object().position().z, launchedAt + 100.0f) << "it flew";
    road.Frames(1);
    EXPECT_FALSE(rocket);
    EXPECT_EQ(explosions, 0);
    EXPECT_EQ(road.Count<AfterEffect>(), 0);
}

// The push acts over the fixed physics step: a rocket fired in slow time or while time stands
// still flies as fast as any other once time runs, at every frame rate.
TEST(ProjectileTest, RocketSpeedDependsOnNeitherFrameRateNorTimeScale) {
    struct Case {
        float frame;
        float timeScale;
    };
    const Case cases[] = {{1.0f / 30, 1.0f},
                          {1.0f / 60, 1.0f},
                          {1.0f / 120, 1.0f},
                          {1.0f / 60, 0.4f},
                          {1.0f / 60, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << 1.0f / c.frame << " fps, time scale " << c.timeScale);
        Road road;
        ASSERT_NE(ReadyToFire(road), nullptr);
        // Set after the wait for the cooldown, which is counted in game time and would not pass at
        // a time scale of 0.
        road.world.time().timeScale = c.timeScale;
        ASSERT_EQ(road.Fire(), 1);
        engine::Ref<Projectile> rocket(road.Any<Projectile>());
        road.world.Step(c.frame);  // its start step pushes it
        road.world.Step(c.frame);
        ASSERT_TRUE(rocket);
        ASSERT_TRUE(rocket->rigidBody);
        // Force 1000 on mass 0.25 over one physics step of 0.02 s.
        ASSERT_FLOAT_EQ(rocket->force, 1000.0f);
        ASSERT_FLOAT_EQ(rocket->rigidBody->mass, 0.25f);
        // 1000 * 0.02 / 0.25 = 80. A push taken over the frame instead would give about 133 at 30
        // fps and 33 at 120 fps, and nothing with time standing still.
        EXPECT_NEAR(glm::length(rocket->rigidBody->velocity), 80.0f, 1e-3f);
        road.world.time().timeScale = 1.0f;
    }
}

TEST(ProjectileTest, FirstContactMissesRocketOrExplodesItTwiceOrElsewhere) {
    struct Case {
        const char* what;
        std::vector<const char*> templates;  // none: a bare trigger volume
    };
    // A null entry in the list stands for a bare volume at the same point as the prefab. The last
    // case uses it to offer the rocket two contacts together, which must still raise a single
    // explosion.
    const Case cases[] = {{"a traffic car", {"Prefabs/Cars/Car8"}},
                          {"a plain obstacle", {"Prefabs/Obstacles/Barrier"}},
                          {"a perk", {"Prefabs/Perks/SlowTime"}},
                          {"a bare volume", {}},
                          {"a car and a volume at once", {"Prefabs/Cars/Car8", nullptr}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed ASSERT returns from the enclosing function. The lambda limits that to the
        // current case, so the remaining cases still run.
        [&] {
            Road road;
            ASSERT_NE(ReadyToFire(road), nullptr);
            // At 80 units per second a rocket covers 1.25 units a frame, so it needs about ten
            // frames to get here, far fewer than the 64 allowed below.
            const engine::Vec3 at = InPath(road, 12.0f, road.Muzzle().y);
            if (c.templates.empty()) {
                road.Volume(at);
            }
            for (const char* path : c.templates) {
                if (path) {
                    // Road things stand on the road: their volumes rise from their origin.
                    road.world.Instantiate(road.world.content().GetTemplate(path),
                                           at - engine::Vec3(0.0f, 0.9f, 0.0f),
                                           engine::IdentityRotation());
                } else {
                    road.Volume(at);
                }
            }
            ASSERT_EQ(road.Fire(), 1);
            engine::Ref<Projectile> rocket(road.Any<Projectile>());
            int raised = 0;
            engine::Vec3 rocketAt{0.0f};
            engine::ObjectRef effect;
            // The position is copied inside the handler because the rocket can no longer be asked
            // for it once the frame is over. The effect is kept as a reference so that an early
            // removal would show as false.
            rocket->explode.Subscribe([&](Projectile* p, engine::Object* e) {
                ++raised;
                EXPECT_EQ(p, rocket.get());
                rocketAt = p->object().position();
                effect = e;
            });
            for (int frame = 0; frame < 64 && rocket; ++frame) {
                road.Frames(1);
            }
            EXPECT_FALSE(rocket) << "the rocket outlived its contact";
            EXPECT_EQ(raised, 1);
            ASSERT_TRUE(effect);
            EXPECT_NE(effect->Get<AfterEffect>(), nullptr);
            EXPECT_EQ(effect->parent(), nullptr);
            // Exact equality holds because the loop stops in the frame of the explosion. A further
            // frame could carry the effect along with the road.
            EXPECT_EQ(effect->position(), rocketAt);
            EXPECT_EQ(effect->rotation(), engine::IdentityRotation());
            EXPECT_EQ(road.Count<AfterEffect>(), 1);
        }();
    }
}

TEST(ProjectileTest, ShotTrafficCarStaysOnTheRoad) {
    Road road({.traffic = true});
    ASSERT_NE(ReadyToFire(road), nullptr);
    ASSERT_FALSE(road.gen->CarList().empty());
    // A raw pointer is enough here, as a shot car moves to the pool instead of being destroyed and
    // can still be read after the hit.
    NPCCar* target = road.gen->CarList().front().get();
    // The others are parked beside the road, so the chosen car is all that lies in the path.
    for (const auto& car : road.gen->CarList()) {
        if (car && car.get() != target) {
            car->object().SetPosition(car->object().position() + engine::Vec3(80.0f, 0.0f, 0.0f));
        }
    }
    target->object().SetPosition(InPath(road, 20.0f, road.gen->spawnHeight));
    ASSERT_EQ(road.Fire(), 1);
    for (int frame = 0; frame < 64 && Holds(road.gen->CarList(), target); ++frame) {
        road.Frames(1);
    }
    // The hit takes the car out of the list and into the pool in the same frame. It is already
    // inactive there while it still reports blowing up.
    EXPECT_FALSE(Holds(road.gen->CarList(), target));
    EXPECT_TRUE(Holds(road.gen->CarPool(), target));
    EXPECT_FALSE(target->object().activeSelf());
    EXPECT_TRUE(target->isBlowingUp());
    EXPECT_TRUE(road.Playing(kExplosionSound));
    // The car's hit is the rocket's first contact too: the rocket explodes there.
    EXPECT_EQ(road.Count<Projectile>(), 0) << "the rocket flew on through the car";
    EXPECT_EQ(road.Count<AfterEffect>(), 1);
}

TEST(ProjectileTest, ShotObstacleStaysOnTheRoad) {
    struct Case {
        const char* name;
        bool soundManager;
    };
    // The last case repeats the barrier with the sound manager destroyed: the obstacle must be
    // taken off the road just the same, without the sound.
    const Case cases[] = {{"Barrier", true}, {"Oil", true}, {"Spikes", true}, {"Barrier", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.soundManager ? "" : " without a sound manager"));
        [&] {
            Road road({.obstacles = true, .soundManager = c.soundManager});
            ASSERT_NE(ReadyToFire(road), nullptr);
            Obstacle* target = nullptr;
            for (const auto& obstacle : road.gen->ObstacleList()) {
                // Matches the start of the object's name, so a suffix after the prefab name does
                // no harm. The first match is kept.
                if (!target && obstacle && obstacle->object().name().find(c.name) == 0) {
                    target = obstacle.get();
                }
            }
            ASSERT_NE(target, nullptr);
            for (const auto& obstacle : road.gen->ObstacleList()) {
                if (obstacle && obstacle.get() != target) {
                    obstacle->object().SetPosition(obstacle->object().position() +
                                                   engine::Vec3(80.0f, 0.0f, 0.0f));
                }
            }
            // On the road, as the generator lays it, in the lane the rocket flies down.
            target->object().SetPosition(InPath(road, 20.0f, target->object().position().y));
            // Unlike a car, a shot obstacle is destroyed shortly after the hit. The reference
            // shows when that happens, while the raw pointer serves to look it up in the list.
            engine::Ref<Obstacle> obstacle(target);
            // Read before the shot, since the hit itself lowers the generator's count by one.
            const int budget = road.gen->obstacleCount;

            ASSERT_EQ(road.Fire(), 1);
            for (int frame = 0; frame < 64 && Holds(road.gen->ObstacleList(), target); ++frame) {
                road.Frames(1);
            }
            ASSERT_FALSE(Holds(road.gen->ObstacleList(), target)) << "the rocket never took it";
            ASSERT_TRUE(obstacle);
            EXPECT_FALSE(obstacle->object().destroyed());
            EXPECT_EQ(road.gen->obstacleCount, budget - 1);
            if (c.soundManager) {
                EXPECT_TRUE(road.Playing(kExplosionSound));
            }
            // 0.01 s later, in frames that split it finely.
            constexpr float kFine = 1.0f / 256.0f;
            // Two steps make 0.0078 s and the third makes 0.0117 s, so the removal must fall in
            // the third. One ordinary frame of 0.0156 s would jump over the whole delay.
            road.world.Step(kFine);
            road.world.Step(kFine);
            EXPECT_TRUE(obstacle) << "removed before 0.01 s";
            road.world.Step(kFine);
            EXPECT_FALSE(obstacle) << "still there after 0.01 s";
        }();
    }
}

// A rocket explodes at its first contact, whatever it is: also a fresh explosion in its path.
TEST(ProjectileTest, RocketExplodesAtAFreshExplosionInItsPath) {
    Road road;
    ASSERT_NE(ReadyToFire(road), nullptr);
    const engine::Vec3 at = InPath(road, 12.0f, road.Muzzle().y);
    road.world.Instantiate(road.world.content().GetTemplate("Prefabs/FX/Explosion"),
                           at - engine::Vec3(0.0f, 1.0f, 0.0f), engine::IdentityRotation());
    ASSERT_EQ(road.Fire(), 1);
    engine::Ref<Projectile> rocket(road.Any<Projectile>());
    engine::Vec3 explodedAt{0.0f};
    rocket->explode.Subscribe(
        [&](Projectile* p, engine::Object*) { explodedAt = p->object().position(); });
    for (int frame = 0; frame < 64 && rocket; ++frame) {
        road.Frames(1);
    }
    EXPECT_FALSE(rocket) << "the rocket flew through the explosion";
    // The explosion has an extent of its own, so the contact need not be at its centre. The
    // tolerance accepts 8 to 16 units past the muzzle, which rules out a rocket that blew up on
    // launch or well beyond.
    EXPECT_LT(std::abs(explodedAt.z - at.z), 4.0f);
}
