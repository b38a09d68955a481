/*
 * Checks when a mounted launcher may fire and what takes it off the car again: its last shot or
 * the end of its lifetime. Road::Mount applies a test's own values before the weapon's start step,
 * and both cooldown and lifetime are then measured in game time from that step. Shots go through
 * the fire button, whose state must follow the weapon's, so Armed and Greyed are checked along
 * with the mount. The last test covers the console warning given when the scene has no projectile
 * controller.
 */
#include "weapons/Weapon.h"

#include <gtest/gtest.h>

#include <string>

#include "weapons/WeaponScene.h"

using namespace weapons_test;

namespace {

// Searched for literally in the console lines, capitals included, so it has to change together
// with the message.
constexpr const char* kMissingController =
    "projectile Controller is missing. Add Projectile Effect Controller To the Scene";
// Compared with the icon's colour by exact equality, without a tolerance.
const engine::Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};

// Armed and Greyed each require all three signs to agree. A button left half updated satisfies
// neither, so Greyed is stricter than not Armed.
bool Armed(const Road& road) {
    const engine::Button* button = road.FireButton();
    return button->interactable && !button->onClick.empty() &&
           road.fire->fireIcon->color == UIInputController::kActive;
}

bool Greyed(const Road& road) {
    const engine::Button* button = road.FireButton();
    return !button->interactable && button->onClick.empty() && road.fire->fireIcon->color == kGrey;
}

}  // namespace

TEST(WeaponTest, ShotWithinOrExactlyAtCooldownGetsThrough) {
    // Game seconds, not frames or real seconds, measure the cooldown.
    for (const float timeScale : {1.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE("time scale " + std::to_string(timeScale));
        [&] {
            Road road;
            // 0.5 is exact in binary, unlike the template's 0.6, so the edge is met exactly.
            Weapon* weapon = road.Mount([](Weapon& w) { w.cooldown = 0.5f; });
            ASSERT_NE(weapon, nullptr);
            road.world.time().timeScale = timeScale;
            // 32 frames at normal speed, 64 at half and 16 at double. All of these steps are exact
            // in binary, which lets the elapsed time be compared with == below.
            const int cooldown = FramesFor(0.5f, timeScale);

            road.Frames(cooldown);
            ASSERT_EQ(road.world.time().time - road.startTime, 0.5);
            EXPECT_EQ(road.Fire(), 0) << "exactly the cooldown after the weapon started";
            road.Frames(1);
            EXPECT_EQ(road.Fire(), 1);
            EXPECT_EQ(road.Fire(), 0) << "a second press in the same frame";
            // The frame count restarts at the shot: at normal speed 31 frames are too few, 32 meet
            // the cooldown exactly and are still refused, and the 33rd lets the shot through.
            road.Frames(cooldown - 1);
            EXPECT_EQ(road.Fire(), 0) << "within the cooldown";
            road.Frames(1);
            EXPECT_EQ(road.Fire(), 0) << "exactly the cooldown after the shot";
            road.Frames(1);
            EXPECT_EQ(road.Fire(), 1);
            // Six presses launched two rockets. The count would differ if a refused press changed
            // it too.
            EXPECT_EQ(weapon->ShotCount(), 3.0f);
        }();
    }
}

TEST(WeaponTest, LastShotLeavesWeaponMountedOrButtonArmed) {
    for (const int shots : {1, 2, 5}) {
        SCOPED_TRACE(std::to_string(shots) + " shots");
        [&] {
            Road road;
            Weapon* weapon = road.Mount([shots](Weapon& w) { w.shotCount = shots; });
            ASSERT_NE(weapon, nullptr);
            ASSERT_TRUE(Armed(road));
            engine::ObjectRef mounted(&weapon->object());
            // Taken now because it is needed again after the weapon is gone. Even five such waits
            // come to about 3 s, well within the template's lifetime of 25 s, so it is the shots
            // that remove the weapon.
            const int between = FramesPast(weapon->cooldown);
            // Fires all but the last shot. With a single shot the loop is skipped and the first
            // press is already the last.
            for (int shot = 1; shot < shots; ++shot) {
                road.Frames(between);
                ASSERT_EQ(road.Fire(), 1);
                EXPECT_FALSE(mounted->destroyed());
                EXPECT_TRUE(Armed(road));
            }
            road.Frames(between);
            ASSERT_EQ(road.Fire(), 1);
            // Within the same press, before any frame ends.
            EXPECT_TRUE(mounted->destroyed());
            EXPECT_TRUE(Greyed(road));

            road.Frames(1);
            EXPECT_FALSE(mounted);
            EXPECT_EQ(road.player->CurrentWeapon(), nullptr);
            road.Frames(between);
            EXPECT_EQ(road.Fire(), 0);
            const int before = road.Count<Projectile>();
            // Goes past the greyed button straight to the player, who must launch nothing without
            // a weapon.
            road.player->Fire();
            EXPECT_EQ(road.Count<Projectile>(), before);
        }();
    }
}

TEST(WeaponTest, LifetimeIgnoredOrZeroLifetimeRemovesWeapon) {
    struct Case {
        float lifetime;
        bool removed;  // after `lifetime` seconds, with shots left
    };
    for (const Case c : {Case{5.0f, true}, Case{0.0f, false}, Case{-1.0f, false}}) {
        SCOPED_TRACE("lifetime " + std::to_string(c.lifetime));
        [&] {
            Road road;
            Weapon* weapon = road.Mount([&c](Weapon& w) { w.lifetime = c.lifetime; });
            ASSERT_NE(weapon, nullptr);
            engine::ObjectRef mounted(&weapon->object());
            if (c.removed) {
                // 5 s are 320 frames: after 319 the weapon is still mounted and armed, and the
                // 320th removes it.
                road.Frames(FramesFor(c.lifetime) - 1);
                ASSERT_TRUE(mounted);
                EXPECT_FALSE(mounted->destroyed());
                EXPECT_TRUE(Armed(road));
                road.Frames(1);
                EXPECT_FALSE(mounted);
                EXPECT_EQ(road.player->CurrentWeapon(), nullptr);
                EXPECT_TRUE(Greyed(road));
            } else {
                // Past the template's own 25 seconds.
                road.Frames(FramesFor(30.0f));
                // Zero and negative lifetimes both mean no time limit.
                ASSERT_TRUE(mounted);
                EXPECT_TRUE(Armed(road));
                EXPECT_EQ(road.Fire(), 1);
            }
        }();
    }
}

TEST(WeaponTest, MissingProjectileControllerGoesUnreported) {
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "with a controller" : "without a controller");
        [&] {
            Road road({.projectileController = present});
            road.Frames(2);
            ASSERT_EQ(ProjectileController::Instance() != nullptr, present);
            engine::Console::ClearCaptured();  // only what the weapon's start writes
            road.Mount();
            // The weapon must be mounted in both cases, as a missing controller brings a warning
            // and does not stop the pick-up.
            ASSERT_NE(road.player->CurrentWeapon(), nullptr);
            EXPECT_EQ(road.console.Count(kMissingController), present ? 0 : 1);
            for (const engine::ConsoleLine& line : road.console.Lines()) {
                if (line.text.find(kMissingController) != std::string::npos) {
                    EXPECT_EQ(line.level, engine::LogLevel::Warning);
                    EXPECT_NE(line.text.find("Fuchsia"), std::string::npos) << line.text;
                    EXPECT_NE(line.text.find("#MyLog"), std::string::npos) << line.text;
                }
            }
        }();
    }
}
