/*
 * Checks what merges and hits do to the car's model, level, speed, lives and control. Each test
 * crashes or merges on a fresh Map and reads the result from the run manager and the player. A hit
 * costs a life only when more than the cooldown has passed since the last counted one, so
 * PastCooldown comes before hits that must count. The two timing tests pick frame lengths that put
 * their checks exactly on, or close around, the limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "core/SceneObjectExtension.h"
#include "player/MapHarness.h"

using namespace map_test;

namespace {

// Climbs the parent chain from `inner`, so an object counts as within itself. A null `inner` gives
// false, which makes a missing wheel fail the expectation instead of crashing.
bool IsWithin(const engine::Object* inner, const engine::Object* outer) {
    for (; inner; inner = inner->parent()) {
        if (inner == outer) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(RunRulesTest, MergeKeepsTheOldModelOrItsWheelsOrTheOldSpeed) {
    Map map({.defaultSpeeds = true});
    map.Frames(1);
    engine::Object& car = map.player->object();
    for (int level = 0; level < 10; ++level) {
        SCOPED_TRACE(CarTemplatePath(level));
        // Kept only to compare addresses: the merge destroys this object, so it must not be
        // dereferenced afterwards.
        const engine::Object* oldModel = car.Find("PlayerCar");
        map.Merge();

        const engine::Object* model = car.child(0);
        EXPECT_EQ(model->name(), "PlayerCar");
        EXPECT_NE(model, oldModel);
        // The old model is gone by the end of the frame, so only one answers to the name.
        EXPECT_EQ(car.Find("PlayerCar"), model);
        EXPECT_EQ(model->Get<NPCCar>(), nullptr);
        EXPECT_EQ(model->localPosition(), engine::Vec3(0.0f));
        EXPECT_TRUE(IsWithin(map.player->FrontLeftWheel(), model));

        const int reached = level + 1;
        EXPECT_EQ(map.gm->CurrentLevel(), reached);
        EXPECT_EQ(map.PlayerLevel(), reached);
        EXPECT_EQ(map.gen->CurrentLevel(), reached);
        // Speed rises by 1 per level from 5, so level 3 runs at 8.
        EXPECT_FLOAT_EQ(map.gm->Speed(), 5.0f + static_cast<float>(reached));
        EXPECT_TRUE(map.console.Contains(fmt::format(
            "Level upgrade || CurrentLevel: {} || Current Speed: {}", reached, 5 + reached)));
        EXPECT_EQ(map.gm->lives, 3);
    }
}

TEST(RunRulesTest, MergeGivesNoLifeOrLiftsLivesAboveThree) {
    Map map;
    map.PastCooldown();
    map.Crash(kAhead);
    map.PastCooldown();
    map.Crash(kAhead);
    ASSERT_EQ(map.gm->lives, 1);

    struct Expected {
        int lives;
        bool damage1, damage2, damage3;
    };
    // After each merge; lives 1 shows damage 2 and 3, lives 2 damage 1, full lives none.
    const Expected afterMerge[] = {
        {2, true, false, false}, {3, false, false, false}, {3, false, false, false}};
    for (const Expected& e : afterMerge) {
        // The first two merges win back the two lost lives; the third finds all three present and
        // must not add a fourth.
        map.Merge();
        EXPECT_EQ(map.gm->lives, e.lives);
        EXPECT_FLOAT_EQ(map.Find("Canvas/Hud/LivesBar")->Get<engine::Image>()->fillAmount,
                        static_cast<float>(e.lives) / 3.0f);
        EXPECT_EQ(map.Shown("Player/Damage1"), e.damage1);
        EXPECT_EQ(map.Shown("Player/Damage2"), e.damage2);
        EXPECT_EQ(map.Shown("Player/Damage3"), e.damage3);
    }
}

TEST(RunRulesTest, HitAtExactlyTheCooldownCostsALifeOrAnIgnoredHitSkipsSlowDownAndFreeze) {
    // Frames of 1/64 s add up exactly, so the second hit lands exactly 2 s after the first.
    constexpr float kExact = 1.0f / 64.0f;
    Map map;
    map.Seconds(2.5f, kExact);
    map.Crash(kAhead, kExact);
    ASSERT_EQ(map.gm->lives, 2);
    const double firstHit = map.world.time().time;
    EXPECT_FLOAT_EQ(map.gm->LastDamageTime(), static_cast<float>(firstHit));

    map.Seconds(1.5f, kExact);  // past the first hit's freeze and slow-down
    ASSERT_TRUE(map.player->HasControl());
    // The 96 frames of the 1.5 s above, these 31 and the one after placing the car make 128 / 64 =
    // 2 s exactly.
    map.Frames(31, kExact);
    NPCCar* second = map.PlaceCar(map.OtherLevel(), kAhead);
    map.Frames(1, kExact);
    ASSERT_DOUBLE_EQ(map.world.time().time - firstHit, 2.0);
    EXPECT_EQ(map.gm->lives, 2)
        << "a hit exactly damageCooldown after the last counted one is ignored";
    // An ignored hit must not restart the cooldown, or the crash two frames later would be ignored
    // as well.
    EXPECT_FLOAT_EQ(map.gm->LastDamageTime(), static_cast<float>(firstHit));
    EXPECT_FLOAT_EQ(map.gm->GlobalSpeedMultiplier(), -1.5f);
    EXPECT_FALSE(map.player->HasControl());
    map.world.Destroy(&second->object());

    map.Frames(1, kExact);
    map.Crash(kAhead, kExact);
    EXPECT_EQ(map.gm->lives, 1);
}

TEST(RunRulesTest, ControlFreezeLastsTheWrongTime) {
    // Frames of 5 ms, so each freeze ends within a frame of its length.
    constexpr float kFine = 1.0f / 200.0f;
    struct Case {
        const char* name;
        engine::Vec3 offset;
        float freezeTime;
        float seconds;
    };
    const Case cases[] = {{"front, a third of freezeTime", kAhead, 2.0f, 2.0f / 3.0f},
                          {"side, a quarter of freezeTime", kRightSide, 2.0f, 0.5f},
                          {"front with freezeTime 3", kAhead, 3.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map({.freezeTime = c.freezeTime});
        map.PastCooldown();
        map.Crash(c.offset);
        EXPECT_FALSE(map.player->HasControl());
        // The freeze must hold 0.01 s before its expected end and be over 0.01 s after it. For a
        // front hit with freezeTime 3 the checks fall at 0.99 s and 1.01 s.
        map.Seconds(c.seconds - 0.01f, kFine);
        EXPECT_FALSE(map.player->HasControl());
        map.Seconds(0.02f, kFine);
        EXPECT_TRUE(map.player->HasControl());
    }
}
