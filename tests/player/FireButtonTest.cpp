/*
 * Picks up weapon boxes and fires through the button and the U key, watching the shot count, the
 * button's listeners and the icon's colour. A pick-up mounts a weapon on the player's car, adds a
 * listener and makes the button live; spending the newest weapon's last shot undoes this. The
 * cooldown blocks shots that come too soon, so the tests wait it out before each one.
 */
#include <gtest/gtest.h>

#include "engine/Color.h"
#include "player/MapHarness.h"
#include "weapons/Weapon.h"

using namespace map_test;

namespace {

constexpr engine::Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr engine::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

void ExpectColor(const engine::Color& actual, const engine::Color& expected) {
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

engine::Button& FireButton(const Map& map) {
    return *map.Find("Canvas/FireButton")->Get<engine::Button>();
}
const engine::Image& FireIcon(const Map& map) {
    return *map.Find("Canvas/FireButton/FireIcon")->Get<engine::Image>();
}

// A weapon box on the player's car.
engine::Object* PickUpWeapon(Map& map) {
    map.PlaceObject("Prefabs/Perks/WeaponBox", {0.0f, 0.0f, 0.0f});
    map.Frames(1);
    // Null when nothing was mounted, so the callers assert on it before use.
    return map.player->CurrentWeapon();
}

// Shots left, or -1 once the weapon is gone.
int ShotsLeft(const engine::Object* weapon) {
    const Weapon* w = weapon ? weapon->Get<Weapon>() : nullptr;
    return w ? w->shotCount : -1;
}

// Past the weapon's cooldown since it was mounted or last fired.
void PastWeaponCooldown(Map& map, const engine::Object* weapon) {
    // The extra 0.1 s keeps the rounding to whole frames from landing just short. The weapon must
    // still exist, since its cooldown is read here.
    map.Seconds(weapon->Get<Weapon>()->cooldown + 0.1f);
}

}  // namespace

TEST(FireButtonTest, PickedUpWeaponIsNotMountedOrTheFireButtonDoesNotFireIt) {
    Map map;
    map.Frames(1);
    engine::Button& button = FireButton(map);
    EXPECT_FALSE(button.interactable);
    ExpectColor(FireIcon(map).color, kGrey);

    engine::Object* weapon = PickUpWeapon(map);
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(weapon->Get<Weapon>(), nullptr);
    EXPECT_EQ(weapon->parent(), &map.player->object());
    EXPECT_EQ(weapon->position(), map.FindAny("Player/WeaponSocket")->position());
    EXPECT_TRUE(button.interactable);
    ExpectColor(FireIcon(map).color, kRed);
    EXPECT_EQ(button.onClick.size(), 1u);

    const int shots = ShotsLeft(weapon);
    // Mounting starts the cooldown as well, so even the first shot has to wait.
    PastWeaponCooldown(map, weapon);
    map.Tap(button);
    EXPECT_EQ(ShotsLeft(weapon), shots - 1);
    PastWeaponCooldown(map, weapon);
    map.world.input().TapKey(engine::Key::U);
    map.Frames(1);
    EXPECT_EQ(ShotsLeft(weapon), shots - 2);
}

TEST(FireButtonTest, SecondWeaponAddsNoListenerOrAnEmptyWeaponLeavesTheButtonLive) {
    Map map;
    map.Frames(1);
    // An ObjectRef turns false once its object is destroyed, which the checks at the end rely on;
    // a raw pointer could not tell.
    const engine::ObjectRef first(PickUpWeapon(map));
    const engine::ObjectRef second(PickUpWeapon(map));
    ASSERT_TRUE(first && second);
    ASSERT_NE(first.get(), second.get());
    engine::Button& button = FireButton(map);
    EXPECT_EQ(button.onClick.size(), 2u);

    // Both listeners call Fire() on the newest weapon; its cooldown lets the first call through.
    const int shots = ShotsLeft(second.get());
    PastWeaponCooldown(map, second.get());
    map.Tap(button);
    EXPECT_EQ(ShotsLeft(second.get()), shots - 1);
    EXPECT_EQ(ShotsLeft(first.get()), shots);

    // Starts at 1 because the tap above already used a shot: with 3 shots, two more taps empty the
    // weapon.
    for (int shot = 1; shot < shots; ++shot) {
        PastWeaponCooldown(map, second.get());
        map.Tap(button);
    }
    EXPECT_FALSE(second) << "the emptied weapon is still mounted";
    // The first weapon outlives the second, yet its listener goes too and the button is switched
    // off.
    EXPECT_TRUE(first);
    EXPECT_FALSE(button.interactable);
    EXPECT_TRUE(button.onClick.empty());
    ExpectColor(FireIcon(map).color, kGrey);
}
