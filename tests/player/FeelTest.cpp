#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Feedback.h"
#include "engine/Platform.h"
#include "engine/Preferences.h"
#include "engine/Shape.h"
#include "player/MapHarness.h"

using map_test::Map;

namespace {

struct Shown {
    bool burst, number, speedLines, redEdge, pickUpLabel;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* out) {
    *out << "burst " << s.burst << ", number " << s.number << ", speed lines " << s.speedLines
         << ", red edge " << s.redEdge << ", pick-up label " << s.pickUpLabel;
}

const engine::Label* LabelOf(const Map& map, const char* path) {
    const engine::Object* o = map.FindAny(path);
    return o ? o->Get<engine::Label>() : nullptr;
}

Shown WhatShows(const Map& map) {
    return {map.Shown("Player/MergeBurst"), map.Shown("Player/MergePopUp"),
            map.Shown("Player/SpeedLines"),
            map.Find("CrashFeedback")->Get<engine::FeedbackPlayer>()->flashAlpha() > 0.0f,
            map.Shown("Player/PickUpLabel")};
}

void PickUp(Map& map, const char* prefab) {
    map.PlaceObject(prefab, {0.0f, 0.0f, 0.0f});
    map.Frames(2);
}

// Buzzes the platform was asked for, while a test runs.
struct Buzzes {
    Buzzes() {
        engine::Platform::SetVibrator([this](int ms) { lengths.push_back(ms); });
    }
    ~Buzzes() { engine::Platform::SetVibrator(nullptr); }
    std::vector<int> lengths;
};

}  // namespace

// Each event of the run shows its own effect and none of the others': a merge (which is also
// the level-up to a new speed) pops the new number up in a burst and streaks the road past, a
// crash flashes the edges red, a pick-up names itself.
TEST(FeelTest, EachEventShowsItsOwnEffectAndNotTheOthers) {
    struct Case {
        const char* name;
        std::function<void(Map&)> event;
        Shown shown;
        std::string label;  // the text over the car
    };
    const Case cases[] = {
        {"merge and level-up",
         [](Map& map) { map.Merge(); },
         {true, true, true, false, false},
         "4"},
        {"crash",
         [](Map& map) { map.Crash(map_test::kAhead); },
         {false, false, false, true, false},
         ""},
        {"rockets",
         [](Map& map) { PickUp(map, "Prefabs/Perks/WeaponBox"); },
         {false, false, false, false, true},
         "Rockets"},
        {"slow time",
         [](Map& map) { PickUp(map, "Prefabs/Perks/SlowTime"); },
         {false, false, false, false, true},
         "Slow time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map;
        map.PastCooldown();
        ASSERT_EQ(WhatShows(map), (Shown{false, false, false, false, false}));
        c.event(map);
        EXPECT_EQ(WhatShows(map), c.shown);
        if (c.shown.number) {
            EXPECT_EQ(LabelOf(map, "Player/MergePopUp")->text, c.label);
        }
        if (c.shown.pickUpLabel) {
            EXPECT_EQ(LabelOf(map, "Player/PickUpLabel")->text, c.label);
        }
        map.Seconds(1.5f);
        EXPECT_EQ(WhatShows(map), (Shown{false, false, false, false, false})) << "and it ends";
    }
}

// The merge's burst wears the new level's colour, and its number grows with the level.
TEST(FeelTest, MergeBurstsInTheNewLevelsColourWithTheNewNumber) {
    Map map;
    for (const char* number : {"4", "8", "16"}) {
        map.Merge();
        const engine::Object* body = map.player->object().Find("PlayerCar")->Find("Cube");
        const engine::Color level = body->Get<engine::Shape>()->color;
        const engine::Color burst =
            map.FindAny("Player/MergeBurst/Piece1")->Get<engine::Shape>()->color;
        EXPECT_NEAR(burst.r, level.r, 1e-4f) << number;
        EXPECT_NEAR(burst.g, level.g, 1e-4f) << number;
        EXPECT_NEAR(burst.b, level.b, 1e-4f) << number;
        EXPECT_EQ(LabelOf(map, "Player/MergePopUp")->text, number);
        map.Seconds(1.0f);
    }
}

// The phone buzzes short on a merge and longer on a crash, and not at all with vibration off or
// reduced motion asked for.
TEST(FeelTest, MergeAndCrashBuzzUnlessVibrationIsOffOrMotionReduced) {
    struct Case {
        const char* name;
        int vibration, reducedMotion;
        bool buzzes;
    };
    const Case cases[] = {
        {"default", 1, 0, true}, {"vibration off", 0, 0, false}, {"reduced motion", 1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map;
        map.world.preferences().SetInt("vibration", c.vibration);
        map.world.preferences().SetInt("reducedMotion", c.reducedMotion);
        Buzzes buzzes;
        map.PastCooldown();
        map.Merge();
        map.PastCooldown();
        map.Crash(map_test::kAhead);
        if (!c.buzzes) {
            EXPECT_TRUE(buzzes.lengths.empty());
            continue;
        }
        ASSERT_EQ(buzzes.lengths.size(), 2u);
        EXPECT_LT(buzzes.lengths[0], buzzes.lengths[1]) << "a merge buzzes shorter than a crash";
    }
}

// Under reduced motion a crash still shows, by its red edges, but the screen does not shake.
TEST(FeelTest, CrashUnderReducedMotionFlashesTheEdgesWithoutShaking) {
    Map map;
    map.world.preferences().SetInt("reducedMotion", 1);
    map.PastCooldown();
    map.Crash(map_test::kAhead);
    const auto* crash = map.Find("CrashFeedback")->Get<engine::FeedbackPlayer>();
    EXPECT_GT(crash->flashAlpha(), 0.0f);
    EXPECT_EQ(crash->shakeOffset(), engine::Vec3(0.0f));
}

// Pop-ups overlap without hanging on: a pick-up during a merge's number, and a second merge
// before the first number has gone, each end on time at the label's own height.
TEST(FeelTest, OverlappingPopUpsEndOnTimeAtTheirOwnSize) {
    Map map;
    const float height = LabelOf(map, "Player/MergePopUp")->height;
    map.Merge();
    PickUp(map, "Prefabs/Perks/WeaponBox");
    map.Seconds(0.4f);
    map.Merge();
    EXPECT_EQ(LabelOf(map, "Player/MergePopUp")->text, "8");
    map.Seconds(1.2f);
    EXPECT_FALSE(map.Shown("Player/MergePopUp"));
    EXPECT_FALSE(map.Shown("Player/PickUpLabel"));
    EXPECT_FLOAT_EQ(LabelOf(map, "Player/MergePopUp")->height, height);
}
