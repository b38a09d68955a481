#include <string>

#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/UI.h"
#include "player/MapHarness.h"
#include "run/GameManager.h"
#include "shell/RunHud.h"
#include "weapons/Weapon.h"

using map_test::Map;

namespace {

template <typename T = engine::Image>
T& Hud(Map& map, const std::string& path) {
    engine::Object* o = map.FindAny("Canvas/" + path);
    EXPECT_NE(o, nullptr) << path;
    return *o->Get<T>();
}

bool Same(const engine::Color& a, const engine::Color& b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f &&
           std::abs(a.b - b.b) < 1e-3f && std::abs(a.a - b.a) < 1e-3f;
}

}  // namespace

// The display follows the run by itself: a merge shows the new number and lights the next pip,
// which swells for a moment and settles back to its size.
TEST(RunHudTest, MergeShowsTheNewNumberAndLightsItsPipWithAPop) {
    Map map;
    const RunHud& hud = *map.FindAny("Hud")->Get<RunHud>();
    map.Frames(2);
    EXPECT_EQ(Hud<engine::Text>(map, "Hud/Level").text, "2");
    EXPECT_TRUE(Same(Hud(map, "Hud/Pip1").color, hud.litPip));
    EXPECT_TRUE(Same(Hud(map, "Hud/Pip2").color, hud.dimPip));
    const engine::Vec2 size = Hud(map, "Hud/Pip2").size;
    map.Merge();
    map.Frames(10);
    EXPECT_EQ(Hud<engine::Text>(map, "Hud/Level").text, "4");
    EXPECT_TRUE(Same(Hud(map, "Hud/Pip2").color, hud.litPip)) << "the reached level's pip is lit";
    EXPECT_TRUE(Same(Hud(map, "Hud/Pip3").color, hud.dimPip));
    EXPECT_GT(Hud(map, "Hud/Pip2").size.x, size.x * 1.2f) << "the new pip pops";
    map.Seconds(1.0f);
    EXPECT_FLOAT_EQ(Hud(map, "Hud/Pip2").size.x, size.x) << "and settles";
}

// Armed, Fire shows its rocket in colour and the rockets left; slow time shows a ring around the
// number that runs down and goes when the perk ends.
TEST(RunHudTest, PickUpsShowRocketsLeftAndASlowTimeRingThatRunsDown) {
    Map map;
    map.Frames(2);
    const engine::Color unarmed = Hud(map, "FireButton/RocketNose").color;
    EXPECT_EQ(Hud<engine::Text>(map, "FireButton/RocketCount").text, "");
    map.PlaceObject("Prefabs/Perks/WeaponBox", map_test::kAhead);
    map.Frames(3);
    const auto* mounted = map.world.FindObjectOfType<Weapon>();
    ASSERT_NE(mounted, nullptr) << "the weapon is mounted";
    EXPECT_EQ(Hud<engine::Text>(map, "FireButton/RocketCount").text,
              "\u00D7" + std::to_string(mounted->shotCount));
    EXPECT_FALSE(Same(Hud(map, "FireButton/RocketNose").color, unarmed))
        << "the armed rocket takes its colours";

    EXPECT_FALSE(map.FindAny("Canvas/Hud/SlowTimeRing")->activeInHierarchy());
    map.PlaceObject("Prefabs/Perks/SlowTime", map_test::kAhead);
    map.Frames(3);
    ASSERT_TRUE(map.FindAny("Canvas/Hud/SlowTimeRing")->activeInHierarchy());
    const float early = Hud(map, "Hud/SlowTimeRing").fillAmount;
    EXPECT_GT(early, 0.9f);
    map.Seconds(1.0f);
    EXPECT_LT(Hud(map, "Hud/SlowTimeRing").fillAmount, early) << "the ring runs down";
    ASSERT_TRUE(map.FramesUntil(
        [&] { return !map.FindAny("Canvas/Hud/SlowTimeRing")->activeInHierarchy(); }, 60 * 30));
    EXPECT_EQ(map.world.time().timeScale, 1.0f);
}

// The defeat screen says what the run reached: the level, a new best, the time and the merges.
TEST(RunHudTest, EndScreenSaysTheLevelReachedTheNewBestTheTimeAndTheMerges) {
    Map map;
    map.Merge();
    map.Seconds(1.0f);
    map.LoseAllLives();
    ASSERT_TRUE(map.FramesUntil(
        [&] { return map.FindAny("Canvas/GameOverScreen")->activeInHierarchy(); }, 60 * 10));
    map.Frames(2);
    EXPECT_EQ(Hud<engine::Text>(map, "GameOverScreen/Reached").text, "Level reached: 4");
    EXPECT_EQ(Hud<engine::Text>(map, "GameOverScreen/Best").text, "New best: 4!");
    const std::string stats = Hud<engine::Text>(map, "GameOverScreen/Stats").text;
    EXPECT_EQ(stats.rfind("Time 0:0", 0), 0u) << stats;
    EXPECT_NE(stats.find("1 merge"), std::string::npos) << stats;
}
