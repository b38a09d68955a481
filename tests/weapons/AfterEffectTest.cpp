#include "weapons/AfterEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "weapons/WeaponScene.h"

using namespace weapons_test;

namespace {

// The explosion's burst scales its volume up to 17.5 units long; this far ahead it stays clear of
// the player's car for all of its second.
constexpr float kClearOfThePlayer = 40.0f;

bool Listed(const AfterEffect* effect) {
    const auto& list = ProjectileController::Instance()->AfterEffects();
    return std::any_of(list.begin(), list.end(),
                       [effect](const auto& r) { return r.SameAs(effect); });
}

// Fires one rocket into a volume ahead that is taken away as the rocket explodes, so that the
// after-effect starts out touching nothing. Returns the after-effect once it exists.
AfterEffect* Blast(Road& road, float ahead) {
    const engine::Vec3 muzzle = road.Muzzle();
    engine::ObjectRef target(road.Volume(muzzle + engine::Vec3(0.0f, 0.0f, ahead)));
    if (road.Fire() != 1) {
        return nullptr;
    }
    road.Any<Projectile>()->explode.Subscribe([target](Projectile*, engine::Object*) {
        if (target) {
            target->SetActive(false);
        }
    });
    for (int frame = 0; frame < 64 && road.Count<AfterEffect>() == 0; ++frame) {
        road.Frames(1);
    }
    return road.Any<AfterEffect>();
}

}  // namespace

TEST(AfterEffectTest, AfterEffectLagsTheRoadOrMovesOnAfterItsEnd) {
    struct Case {
        const char* what;
        int touchedAfter;  // frames after the explosion; -1: nothing touches it
        int moves;         // frames in which it moves with the road
    };
    // It moves in the per-frame steps; the contact that ends it comes after them, in the same
    // frame. Untouched, its second ends in frame 64.
    const Case cases[] = {
        {"untouched", -1, 64}, {"touched early", 20, 21}, {"touched at once", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            Road road;
            Weapon* weapon = road.Mount();
            ASSERT_NE(weapon, nullptr);
            road.Frames(FramesPast(weapon->cooldown));
            // The road's own speed, apart from the multiplier that scrolls the rest of the field.
            road.gm->SetGlobalSpeedMultiplier(0.5f);
            AfterEffect* effect = Blast(road, kClearOfThePlayer);
            ASSERT_NE(effect, nullptr);
            ASSERT_TRUE(Listed(effect));
            const float step = road.gm->Speed() * kFrame;
            ASSERT_GT(step, 0.0f);

            for (int frame = 1; frame <= 80; ++frame) {
                SCOPED_TRACE("frame " + std::to_string(frame));
                const engine::Vec3 before = effect->object().position();
                if (frame == c.touchedAfter + 1) {
                    road.Volume(before);
                }
                road.Frames(1);
                const engine::Vec3 after = effect->object().position();
                EXPECT_EQ(after.x, before.x);
                EXPECT_EQ(after.y, before.y);
                if (frame <= c.moves) {
                    EXPECT_NEAR(before.z - after.z, step, 1e-4f);
                } else {
                    EXPECT_EQ(after.z, before.z);
                }
                EXPECT_EQ(Listed(effect), frame < c.moves);
            }
            EXPECT_TRUE(effect->onContact.empty()) << "the controller still follows it";
        }();
    }
}

TEST(AfterEffectTest, AfterEffectsPileUpOverALongRun) {
    Road road;
    // A shot to spare keeps the launcher itself out of the count.
    constexpr int kShots = 30;
    Weapon* weapon = road.Mount([](Weapon& w) {
        w.shotCount = kShots + 1;
        w.lifetime = 0.0f;
    });
    ASSERT_NE(weapon, nullptr);
    const int between = FramesPast(weapon->cooldown);
    road.Frames(between);
    // A wall that stays: every rocket explodes on it and every after-effect ends on it at once.
    road.Volume(road.Muzzle() + engine::Vec3(0.0f, 0.0f, 15.0f), engine::Vec3(10.0f, 6.0f, 2.0f));
    const size_t objects = road.world.objectCount();

    int mostAtOnce = 0;
    for (int shot = 0; shot < kShots; ++shot) {
        ASSERT_EQ(road.Fire(), 1) << "shot " << shot;
        for (int frame = 0; frame < between; ++frame) {
            road.Frames(1);
            mostAtOnce = std::max(mostAtOnce, road.Count<AfterEffect>());
        }
    }
    EXPECT_GT(mostAtOnce, 0);
    // An explosion shows for 1.5 s and a shot comes every 0.6 s.
    EXPECT_LE(mostAtOnce, 3);
    road.Frames(FramesFor(2.0f));
    EXPECT_EQ(road.Count<AfterEffect>(), 0);
    EXPECT_EQ(road.Count<Projectile>(), 0);
    EXPECT_EQ(road.world.objectCount(), objects);
}
