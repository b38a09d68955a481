/*
 * Checks how many cars the traffic generator places, of which levels and where, and how it pools
 * and highlights them. Most tests build a FieldScene with a fixed random seed, call LevelUp to set
 * the level, density and speed, then GenerateCars on a block, and compare CarList with the console
 * lines that the call logged. LevelUp comes first because it sets the count that caps the slots of
 * the controlled methods. Raising a car's offTheRoad moves it from CarList to CarPool, from where
 * later calls take it again.
 */
#include "traffic/CarsGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/Console.h"
#include "engine/Random.h"
#include "run/GameManager.h"
#include "traffic/NPCCar.h"
#include "traffic/TrafficTestSupport.h"

using namespace traffic_test;

namespace {

// One expected step of a GenerateCars call: a band line, a bulk car of a level, or a target
// attempt at a level.
struct Slot {
    // The level means the band level for Band, the car's own level for Bulk and the level being
    // tried for Try. A Bulk slot has no event when its car is placed, so the expected list has to
    // name it.
    enum Kind { Band, Bulk, Try } kind;
    int level;
};

Slot B(int i) {
    return {Slot::Band, i};
}
Slot Bulk(int level) {
    return {Slot::Bulk, level};
}
Slot Try(int level) {
    return {Slot::Try, level};
}

// Walks the logged events along the expected slots and returns the levels of the cars that the
// events say were placed, in placement order. A place that ran out of cells places nothing.
std::vector<int> Replay(const std::vector<GenEvent>& events, const std::vector<Slot>& slots) {
    std::vector<int> cars;
    size_t e = 0;
    // Consumes a NoPlace event only if it is the next one, so a full block is charged to the slot
    // being replayed and not to a later one.
    auto noPlace = [&] {
        if (e < events.size() && events[e].kind == GenEvent::NoPlace) {
            ++e;
            return true;
        }
        return false;
    };
    for (size_t s = 0; s < slots.size(); ++s) {
        const Slot& slot = slots[s];
        SCOPED_TRACE("slot " + std::to_string(s));
        switch (slot.kind) {
            case Slot::Band:
                if (e >= events.size() || events[e].kind != GenEvent::Band) {
                    ADD_FAILURE() << "expected the band line of level " << slot.level;
                    // Once the kind of event is wrong, the rest can no longer be matched to slots,
                    // so the walk stops here instead of reporting a failure for each slot that
                    // follows.
                    return cars;
                }
                EXPECT_EQ(events[e].value, slot.level);
                ++e;
                break;
            case Slot::Bulk:
                if (!noPlace()) {
                    cars.push_back(slot.level);
                }
                break;
            case Slot::Try:
                if (e >= events.size() ||
                    (events[e].kind != GenEvent::Created && events[e].kind != GenEvent::Missed)) {
                    ADD_FAILURE() << "expected a target attempt at level " << slot.level;
                    return cars;
                }
                // A Created event carries the level and a Missed event carries the random draw. At
                // level 5 a missed draw is therefore 0 to 5, while Created must say 5.
                if (events[e].kind == GenEvent::Created) {
                    EXPECT_EQ(events[e].value, slot.level);
                    ++e;
                    if (!noPlace()) {
                        cars.push_back(slot.level);
                    }
                } else {
                    // Missed: the draw was not above the level.
                    EXPECT_GE(events[e].value, 0);
                    EXPECT_LE(events[e].value, slot.level);
                    ++e;
                }
                break;
        }
    }
    // Leftover events mean that the generator did more than the slots describe, which the returned
    // levels alone might not show.
    EXPECT_EQ(e, events.size()) << "events beyond the expected slots";
    return cars;
}

void ReturnAllToPool(CarsGenerator& gen) {
    // The loop runs over a copy because each Raise takes the car out of the generator's own list,
    // which would invalidate the iterators of a loop over that list.
    const std::vector<engine::Ref<NPCCar>> cars = gen.CarList();
    for (const auto& car : cars) {
        car->offTheRoad.Raise(car.get());
    }
}

// Returns a count and not a flag, so that a car given a second active marker fails the check for
// exactly one.
int ActiveMarkers(const NPCCar& car) {
    int active = 0;
    for (const auto& child : car.object().children()) {
        if (child->name() == "Highlight" && child->activeSelf()) {
            ++active;
        }
    }
    return active;
}

}  // namespace

TEST(CarsGeneratorTest, CarCountPerLevelMissesTheBaseShareOrTheLevelShare) {
    FieldScene field;
    // The count is a base share of 24 × 0.3 = 7.2 plus a level share of 24 × 0.7 = 16.8 scaled by
    // level / 10, with the fraction dropped. Level 4 gives 7.2 + 6.72 = 13.92, so 13, and level 10
    // gives the full 24.
    const int expected[] = {7, 8, 10, 12, 13, 15, 17, 18, 20, 22, 24};
    for (int level = 0; level <= 10; ++level) {
        field.gen->LevelUp(level, 1.0f, 10.0f);
        EXPECT_EQ(field.gen->CurrentLevel(), level);
        EXPECT_EQ(field.gen->CarNumber4CurrentLevel(), expected[level]) << "level " << level;
    }
    // The density scales only the level share: 7.2 + 12 × 0.7.
    field.gen->LevelUp(10, 0.5f, 10.0f);
    EXPECT_EQ(field.gen->CarNumber4CurrentLevel(), 15);
    EXPECT_EQ(field.gen->MaximumCars(), 24);

    // With a run manager its top level divides instead of 10.
    auto* run = field.world.CreateObject("GameManager")->Add<GameManager>();
    // The manager supplies its maxLevel even while disabled. With 8 as the top, level 4 is
    // halfway: 7.2 + 8.4 = 15.6, so 15, where the default top of 10 gave 13.
    run->SetEnabled(false);
    run->maxLevel = 8;
    field.gen->LevelUp(4, 1.0f, 10.0f);
    EXPECT_EQ(field.gen->CarNumber4CurrentLevel(), 15);
    field.gen->LevelUp(8, 1.0f, 10.0f);
    EXPECT_EQ(field.gen->CarNumber4CurrentLevel(), 24);
}

TEST(CarsGeneratorTest, JitterLetsACarLeaveItsLane) {
    // A scene asking for 3 units of jitter with 1-unit cars in 4-unit lanes gets 1.5.
    powerlane::RegisterGameTypes();
    engine::Random::Seed(10);
    engine::World world(kFieldContent);
    world.LoadSceneNow(world.content().SceneFile("Scenes/Wide"));
    auto* gen = world.Find("CarGenerator")->Get<CarsGenerator>();
    EXPECT_EQ(gen->CarWidth(), 1.0f);
    EXPECT_EQ(gen->PlaceLength(), 3.0f);
    // A 4-unit lane leaves 3 units beside a 1-unit car, half of them on each side, so the
    // requested 3 is cut to 1.5.
    EXPECT_EQ(gen->xMaxOffset, 1.5f);
    gen->LevelUp(5, 1.0f, 10.0f);
    float widest = 0.0f;
    for (int run = 0; run < 20; ++run) {
        gen->Block1()->UpdateMatrix(0.0f, Point(3, 0));
        gen->GenerateCars(15, *gen->Block1());
        ReturnAllToPool(*gen);
        // The cars are measured after they went back to the pool, where they keep the position
        // they had on the road.
        for (const auto& car : gen->CarPool()) {
            const float x = car->object().position().x;
            // Finds the nearest lane centre, with centres every 4 units from −10. For x = −4.7,
            // 5.3 / 4 = 1.325 rounds to 1, so the lane is at −6 and the car is 1.3 away from it.
            const float lane = std::round((x + 10.0f) / 4.0f) * 4.0f - 10.0f;
            widest = std::max(widest, std::abs(x - lane));
        }
    }
    EXPECT_LE(widest, 1.5f);
    // The lower bound shows that the jitter is really used; cars placed exactly on the lane
    // centres would pass the upper bound alone.
    EXPECT_GT(widest, 1.0f);
}

TEST(CarsGeneratorTest, TemplateByLevelLoadsTheWrongCarOrFailsSilently) {
    FieldScene field;
    for (int level = 0; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const engine::TemplateRef prototype =
            CarsGenerator::TemplateByLevel(static_cast<CarLevel>(level));
        ASSERT_NE(prototype, nullptr);
        // The car's number doubles with each level: 2 << 0 is Car2 at level 0 and 2 << 10 is
        // Car2048 at level 10.
        EXPECT_EQ(prototype->path, "Prefabs/Cars/Car" + std::to_string(2 << level));
        NPCCar* car = field.world.Instantiate(*prototype)->Get<NPCCar>();
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(static_cast<int>(car->CarLevel()), level);
    }
    // The capture starts after the valid levels, so the two lines counted come from the calls just
    // outside the range, −1 and 11. Each must return null and log one line.
    engine::ConsoleCapture capture;
    EXPECT_EQ(CarsGenerator::TemplateByLevel(static_cast<CarLevel>(-1)), nullptr);
    EXPECT_EQ(CarsGenerator::TemplateByLevel(static_cast<CarLevel>(11)), nullptr);
    EXPECT_EQ(capture.Count(" No such level!"), 2);
}

TEST(CarsGeneratorTest, LevelUpTouchesTheTrafficOrRampsTheSpeed) {
    FieldScene field(8);
    CarsGenerator& gen = *field.gen;
    gen.GenerateLevel(5, 1.0f, 20.0f);
    field.Run(6.5f);  // past the start ramp
    const std::vector<engine::Ref<NPCCar>> cars = gen.CarList();
    ASSERT_FALSE(cars.empty());
    // A level-up during the run changes the planned count and the speed but leaves the cars on the
    // road alone. The count is 7.2 + 16.8 × 0.6 = 17.28, so 17. The speed is 15 at once and is
    // still 15 a second later, so no new ramp starts.
    gen.LevelUp(6, 1.0f, 15.0f);
    EXPECT_EQ(gen.CarList(), cars);
    EXPECT_EQ(gen.CarNumber4CurrentLevel(), 17);
    EXPECT_EQ(CarsGenerator::CurrentSpeed(), 15.0f);
    field.Run(1.0f);
    EXPECT_EQ(CarsGenerator::CurrentSpeed(), 15.0f);
    EXPECT_EQ(gen.CarList(), cars);
}

TEST(CarsGeneratorTest, StressFillMiscountsItsCars) {
    FieldScene field(9);
    field.gen->LevelUp(10, 1.0f, 10.0f);
    engine::ConsoleCapture capture;
    // DumpStart sets the speed to 15, whatever speed LevelUp was given, and logs the number of
    // cars that are then in CarList.
    field.gen->DumpStart();
    const size_t cars = field.gen->CarList().size();
    EXPECT_GT(cars, 0u);
    EXPECT_TRUE(capture.Contains(" Active cars = " + std::to_string(cars)));
    EXPECT_EQ(CarsGenerator::CurrentSpeed(), 15.0f);
}

// With this method the player's level and the three above it are controlled: they come only from
// target attempts and get no band line. The slots alternate, the first being a target slot and the
// second a bulk car, counted on across levels. At level 5 the band 0 to 9 loses 5 to 8, which
// leaves the slots 0, 1, 2, 3, 4 and 9.
TEST(CarsGeneratorTest, ControlledLevelsGetBulkCarsOrSlotsRunPastTheLevelsCap) {
    struct Case {
        int level;
        int carNumber;
        int mid;
        int perLevel;
        std::vector<Slot> slots;
    };
    std::vector<Slot> five, zero;
    auto add = [](std::vector<Slot>& to, std::initializer_list<Slot> more) {
        to.insert(to.end(), more);
    };
    // Level 5: one slot per band level; every target slot tries 5 to 8.
    const std::initializer_list<Slot> tries5{Try(5), Try(6), Try(7), Try(8)};
    add(five, {B(0)});
    add(five, tries5);
    add(five, {B(1), Bulk(1), B(2)});
    add(five, tries5);
    add(five, {B(3), Bulk(3), B(4)});
    add(five, tries5);
    add(five, {B(9), Bulk(9)});
    // Level 0 asked for 16: two slots per level, but the level's cap of 7 ends them within
    // level 7.
    const std::initializer_list<Slot> tries0{Try(0), Try(1), Try(2), Try(3)};
    // Levels 4 to 6 use two slots each, six in all, so the first slot of level 7 is the seventh
    // and last under the cap. Levels 8 and 9 still log their band lines but place nothing.
    for (int L = 4; L <= 6; ++L) {
        add(zero, {B(L)});
        add(zero, tries0);
        add(zero, {Bulk(L)});
    }
    add(zero, {B(7)});
    add(zero, tries0);
    add(zero, {B(8), B(9)});
    // Cars per level is a whole-number division by 2 × (5 − 1) = 8, so 15 cars give 1 and 16 give
    // 2.
    const Case cases[] = {{5, 15, 5, 1, five}, {0, 16, 5, 2, zero}};

    for (const Case& c : cases) {
        int created = 0;
        for (uint64_t seed = 1; seed <= 15; ++seed) {
            SCOPED_TRACE("level " + std::to_string(c.level) + ", seed " + std::to_string(seed));
            FieldScene field(seed);
            field.gen->LevelUp(c.level, 1.0f, 10.0f);
            // The capture starts after LevelUp, so only lines logged by GenerateCars are replayed.
            engine::ConsoleCapture capture;
            field.gen->GenerateCars(c.carNumber, *field.gen->Block1());
            const auto events = GenerationEvents(capture.Lines());
            for (const auto& e : events) {
                if (e.kind == GenEvent::Band) {
                    EXPECT_EQ(e.midLevel, c.mid);
                    EXPECT_EQ(e.perLevel, c.perLevel);
                    EXPECT_EQ(e.carNumber, c.carNumber);
                }
                created += e.kind == GenEvent::Created;
            }
            EXPECT_EQ(Levels(field.gen->CarList()), Replay(events, c.slots));
        }
        // Over the fifteen seeds at least one target attempt must succeed; otherwise the Created
        // path would never have been compared.
        EXPECT_GT(created, 0);
    }
}

// With this method the even levels of the band get a line and bulk cars, and the odd ones are
// target attempts without a line. With forward levels on, each odd level is tried; with them off,
// only the player's own level is, and only if it is odd.
TEST(CarsGeneratorTest, AlternationMixesUpBulkAndTargetLevelsOrCapsTheBulk) {
    struct Case {
        int level;
        int carNumber;
        bool forward;
        int perLevelLogged;
        int bulkPerLevel;
        std::vector<int> tries;
    };
    const Case cases[] = {
        {5, 15, true, 1, 1, {1, 3, 5, 7, 9}},
        {5, 15, false, 1, 1, {5}},
        // The logged count divides by range − 1, the placed one by the range.
        {5, 16, true, 2, 1, {1, 3, 5, 7, 9}},
        // Ten bulk cars, past the level's cap of 7.
        {0, 20, false, 2, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", carNumber " +
                     std::to_string(c.carNumber) + (c.forward ? ", forward" : ""));
        FieldScene field(7);
        field.gen->generationMethod = GenerationMethod::alternation2;
        field.gen->generateForwardLevels = c.forward;
        field.gen->LevelUp(c.level, 1.0f, 10.0f);
        std::vector<Slot> slots;
        for (int L = 0; L < 10; ++L) {
            if (L % 2 == 0) {
                slots.push_back(B(L));
                for (int n = 0; n < c.bulkPerLevel; ++n) {
                    slots.push_back(Bulk(L));
                }
            } else if (std::find(c.tries.begin(), c.tries.end(), L) != c.tries.end()) {
                slots.push_back(Try(L));
            }
        }
        engine::ConsoleCapture capture;
        field.gen->GenerateCars(c.carNumber, *field.gen->Block2());
        const auto events = GenerationEvents(capture.Lines());
        for (const auto& e : events) {
            if (e.kind == GenEvent::Band) {
                EXPECT_EQ(e.midLevel, 5);
                EXPECT_EQ(e.perLevel, c.perLevelLogged);
            }
        }
        EXPECT_EQ(Levels(field.gen->CarList()), Replay(events, slots));
    }
}

// An attempt draws a number from 0 to 10 and succeeds when it is above the level, so the chance is
// (10 − level) / 11: about 0.45 at level 5 and 0.09 at level 9. The test measures these rates over
// 300 generated blocks for each of the two player levels.
TEST(CarsGeneratorTest, TargetCarChanceDoesNotFallWithTheLevel) {
    // Level 5, control4Levels: three target slots, each trying 5, 6, 7 and 8 in turn.
    std::map<int, int> tries, made;
    {
        FieldScene field(11);
        field.gen->LevelUp(5, 1.0f, 10.0f);
        for (int run = 0; run < 300; ++run) {
            field.gen->Block1()->UpdateMatrix(0.0f, Point(3, 0));
            engine::ConsoleCapture capture;
            field.gen->GenerateCars(15, *field.gen->Block1());
            int attempt = 0;
            for (const auto& e : GenerationEvents(capture.Lines())) {
                if (e.kind == GenEvent::Band) {
                    // A Missed event holds the draw and not the level, so the level is worked out
                    // from the attempt's place after its band line. With one slot per band level,
                    // each target slot follows a line of its own, and the count restarts there.
                    attempt = 0;
                } else if (e.kind == GenEvent::Created || e.kind == GenEvent::Missed) {
                    const int level = 5 + attempt++;
                    ++tries[level];
                    made[level] += e.kind == GenEvent::Created;
                }
            }
            ReturnAllToPool(*field.gen);
        }
    }
    // Level 9: every target slot tries 9 alone.
    {
        FieldScene field(12);
        field.gen->LevelUp(9, 1.0f, 10.0f);
        for (int run = 0; run < 300; ++run) {
            field.gen->Block1()->UpdateMatrix(0.0f, Point(3, 0));
            engine::ConsoleCapture capture;
            field.gen->GenerateCars(field.gen->CarNumber4CurrentLevel(), *field.gen->Block1());
            for (const auto& e : GenerationEvents(capture.Lines())) {
                if (e.kind == GenEvent::Created || e.kind == GenEvent::Missed) {
                    ++tries[9];
                    made[9] += e.kind == GenEvent::Created;
                    EXPECT_TRUE(e.kind == GenEvent::Missed || e.value == 9);
                }
            }
            ReturnAllToPool(*field.gen);
        }
    }
    for (int level = 5; level <= 9; ++level) {
        // Three target slots in 300 runs give 900 tries for each of the levels 5 to 8. The floor
        // of 800 keeps the measured rate from resting on a small sample.
        ASSERT_GT(tries[level], 800) << "level " << level;
        const double rate = static_cast<double>(made[level]) / tries[level];
        // Level 9 needs the tighter tolerance. Its expected rate is 1/11, about 0.091, and a
        // margin of 0.07 would accept a rate as low as 0.021.
        EXPECT_NEAR(rate, (10.0 - level) / 11.0, level == 9 ? 0.025 : 0.07) << "level " << level;
    }
}

// At level 10 no target attempt is made, with forward levels or without, and no level-10 car
// appears. The road still gets bulk cars, so an empty list is a failure.
TEST(CarsGeneratorTest, TopLevelGetsTargetCars) {
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward levels" : "no forward levels");
        FieldScene field(3);
        field.gen->generateForwardLevels = forward;
        field.gen->LevelUp(10, 1.0f, 10.0f);
        engine::ConsoleCapture capture;
        field.gen->GenerateCars(24, *field.gen->Block1());
        for (const auto& e : GenerationEvents(capture.Lines())) {
            EXPECT_NE(e.kind, GenEvent::Created);
            EXPECT_NE(e.kind, GenEvent::Missed);
        }
        const auto levels = Levels(field.gen->CarList());
        EXPECT_FALSE(levels.empty());
        EXPECT_EQ(std::count(levels.begin(), levels.end(), 10), 0);
    }
}

// At level 0 the default count of 7 divided by 8 gives 0 cars per level. Each block logs its band
// lines, with no attempts and no cars, and another second of running adds none.
TEST(CarsGeneratorTest, LevelZeroWithTheDefaultsPlacesCars) {
    FieldScene field;
    engine::ConsoleCapture capture;
    field.gen->GenerateLevel(0, 1.0f, 10.0f);
    EXPECT_EQ(field.gen->CarNumber4CurrentLevel(), 7);
    EXPECT_TRUE(field.gen->CarList().empty());
    int bands = 0;
    for (const auto& e : GenerationEvents(capture.Lines())) {
        EXPECT_EQ(e.kind, GenEvent::Band);
        EXPECT_EQ(e.perLevel, 0);
        bands += e.kind == GenEvent::Band;
    }
    // Levels 4 to 9 in each block.
    EXPECT_EQ(bands, 12);
    EXPECT_TRUE(capture.Contains(
        "Generating Level || carNumber4currentLevel = 7, level = 0, maximumCars = 24"));
    field.Run(1.0f);
    EXPECT_TRUE(field.gen->CarList().empty());
}

// The middle of the band is the player's level held between range and 10 − range, and the band
// runs from mid − range up to but not including mid + range. With range 3 at level 9 the middle is
// 7 and the band 4 to 9; level 9 is controlled and gets no line, which leaves 4 to 8.
TEST(CarsGeneratorTest, BandIsNotClampedToTheLevelRange) {
    struct Case {
        int range;
        int level;
        int mid;
        std::vector<int> bands;
    };
    const Case cases[] = {
        {5, 2, 5, {0, 1, 6, 7, 8, 9}},
        {5, 8, 5, {0, 1, 2, 3, 4, 5, 6, 7}},
        {3, 1, 3, {0, 5}},
        {3, 9, 7, {4, 5, 6, 7, 8}},
        {3, 5, 5, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("range " + std::to_string(c.range) + ", level " + std::to_string(c.level));
        FieldScene field(5);
        field.gen->carLevelRange = c.range;
        field.gen->LevelUp(c.level, 1.0f, 10.0f);
        engine::ConsoleCapture capture;
        field.gen->GenerateCars(field.gen->CarNumber4CurrentLevel(), *field.gen->Block1());
        std::vector<int> bands;
        for (const auto& e : GenerationEvents(capture.Lines())) {
            if (e.kind == GenEvent::Band) {
                EXPECT_EQ(e.midLevel, c.mid);
                bands.push_back(e.value);
            }
        }
        EXPECT_EQ(bands, c.bands);
        // Bulk cars stay in the band; the target levels, the player's and three above, may not.
        for (const int level : Levels(field.gen->CarList())) {
            // Cars of the controlled levels are left out of the check because a target attempt can
            // go above the band: with range 3 at level 5 the band ends at 7, but level 8 is tried
            // too.
            if (level < c.level || level > c.level + 3) {
                EXPECT_GE(level, c.mid - c.range);
                EXPECT_LT(level, c.mid + c.range);
            }
        }
    }
}

TEST(CarsGeneratorTest, LevelPastTheLastTemplateCrashesOrStopsTheBlock) {
    // Range 6 below level 6 puts the band at 0 to 11. One car per level from 1 up, and with a
    // target slot only every fourth slot the bulk reaches levels 10 and 11.
    FieldScene field(2);
    field.gen->carLevelRange = 6;
    field.gen->generationMethod = GenerationMethod::control1Level;
    field.gen->targetCarRate = 4;
    // Half of 24 gives a cap of 12 at level 0, enough for the eleven slots of levels 1 to 11. The
    // default share would give 7, which is 0 per level when divided by 2 × (6 − 1) = 10.
    field.gen->baseCarPercent = 0.5f;
    field.gen->LevelUp(0, 1.0f, 10.0f);
    ASSERT_EQ(field.gen->CarNumber4CurrentLevel(), 12);

    engine::ConsoleCapture capture;
    field.gen->GenerateCars(12, *field.gen->Block1());
    const auto events = GenerationEvents(capture.Lines());
    // Only level 0 is controlled with this method. The slots at levels 1, 5 and 9 are the target
    // ones, four apart, and the others are bulk cars.
    const std::vector<Slot> slots{B(1),    Try(0),  B(2),   Bulk(2), B(3),    Bulk(3),  B(4),
                                  Bulk(4), B(5),    Try(0), B(6),    Bulk(6), B(7),     Bulk(7),
                                  B(8),    Bulk(8), B(9),   Try(0),  B(10),   Bulk(10), B(11)};
    // Level 11 has no template: the line, then nothing.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, GenEvent::NoLevel);
    // Replay has no slot for the NoLevel event and would count it as left over, so it is cut off
    // after being checked.
    std::vector<GenEvent> placed(events.begin(), events.end() - 1);
    EXPECT_EQ(Levels(field.gen->CarList()), Replay(placed, slots));
    EXPECT_EQ(capture.Count(" No such level!"), 1);

    const auto& cars = field.gen->CarList();
    auto top = std::find_if(cars.begin(), cars.end(),
                            [](const auto& car) { return car->CarLevel() == CarLevel::_2048; });
    ASSERT_NE(top, cars.end());
    EXPECT_EQ((*top)->object().name(), "Car2048");

    // Half a second of stepping shows that the failed level left nothing behind that makes a frame
    // fail.
    field.Run(0.5f);
    EXPECT_EQ(FailedSteps(capture.Lines()), 0);
}

TEST(CarsGeneratorTest, PoolHandsOutTheWrongCarOrLeavesItOnTheRoad) {
    FieldScene field(4);
    CarsGenerator& gen = *field.gen;
    // Level 5: bulk cars of 1, 3 and 9 for sure.
    gen.LevelUp(5, 1.0f, 10.0f);
    gen.GenerateCars(15, *gen.Block1());
    const auto& cars = gen.CarList();
    // The enum names carry the car's number and not its level: _16 is 2 << 3, so level 3, and _64
    // further down is 2 << 5, so level 5.
    auto three = std::find_if(cars.begin(), cars.end(),
                              [](const auto& car) { return car->CarLevel() == CarLevel::_16; });
    ASSERT_NE(three, cars.end());
    NPCCar* car3 = three->get();

    // Range 2 at level 6, one controlled level: each call places exactly one bulk level-5 car
    // (levels 4 and 7 get the target slots) and never a level-3 car.
    gen.carLevelRange = 2;
    gen.generationMethod = GenerationMethod::control1Level;
    gen.LevelUp(6, 1.0f, 10.0f);
    // Searches from the newest car back, because the first fill at level 5 may have left level-5
    // target cars earlier in the list. Returns null if there is none.
    auto lastFive = [&]() -> NPCCar* {
        for (auto it = gen.CarList().rbegin(); it != gen.CarList().rend(); ++it) {
            if ((*it)->CarLevel() == CarLevel::_64) {
                return it->get();
            }
        }
        return nullptr;
    };
    gen.GenerateCars(2, *gen.Block2());
    NPCCar* car5a = lastFive();
    gen.GenerateCars(2, *gen.Block2());
    NPCCar* car5b = lastFive();
    // Both cars must exist and differ: the pool is still empty, so the second call has to create a
    // car of its own.
    ASSERT_TRUE(car5a && car5b && car5a != car5b);

    for (NPCCar* car : {car3, car5a, car5b}) {
        car->offTheRoad.Raise(car);
        EXPECT_FALSE(car->object().activeSelf());
        EXPECT_EQ(std::count(gen.CarList().begin(), gen.CarList().end(), car), 0);
    }
    // Hidden once: the pool no longer listens to that car.
    car3->offTheRoad.Raise(car3);
    // The pool keeps the order in which cars were hidden. The level-3 car is put first on purpose,
    // so a pool that hands out its front car whatever its level is caught.
    const std::vector<NPCCar*> pooled{car3, car5a, car5b};
    ASSERT_EQ(gen.CarPool().size(), 3u);
    for (size_t i = 0; i < pooled.size(); ++i) {
        EXPECT_EQ(gen.CarPool()[i].get(), pooled[i]);
    }

    // A block further on, so that the re-used car has to move there.
    Matrix& later = *gen.Block2();
    later.UpdateMatrix(3.0f * gen.BlockLength(), Point(3, 0));
    engine::ConsoleCapture capture;
    gen.GenerateCars(2, later);
    // Of the two pooled level-5 cars the one hidden first is taken, and the other two stay in the
    // pool in their old order.
    EXPECT_EQ(lastFive(), car5a);
    EXPECT_TRUE(car5a->object().activeSelf());
    const Cell cell = CellOf(gen, car5a->object().position(), later.ZMatrixOffset());
    ASSERT_TRUE(cell.x >= 0 && cell.x < 6 && cell.z >= 0 && cell.z < 6);
    // A false cell is a taken one, so the re-used car must have claimed the cell that its position
    // falls in.
    EXPECT_FALSE(later.carMatrix[cell.x][cell.z]);
    EXPECT_FLOAT_EQ(car5a->object().position().y, gen.spawnHeight);
    EXPECT_FLOAT_EQ(car5a->object().position().z,
                    later.ZMatrixOffset() + cell.z * gen.PlaceLength());
    ASSERT_EQ(gen.CarPool().size(), 2u);
    EXPECT_EQ(gen.CarPool()[0].get(), car3);
    EXPECT_EQ(gen.CarPool()[1].get(), car5b);
    // Re-use says nothing of its own: only the band lines and the target attempts.
    EXPECT_EQ(GenerationEvents(capture.Lines()).size(), capture.Lines().size());
    for (const auto& e : GenerationEvents(capture.Lines())) {
        EXPECT_NE(e.kind, GenEvent::NoPlace);
        EXPECT_NE(e.kind, GenEvent::NoLevel);
    }
    // Back on the road, it goes back to the pool again.
    car5a->offTheRoad.Raise(car5a);
    EXPECT_EQ(gen.CarPool().back().get(), car5a);
}

TEST(CarsGeneratorTest, PoolCleanerKeepsTooManyOrTheNewestCars) {
    FieldScene field(6);
    CarsGenerator& gen = *field.gen;
    gen.LevelUp(5, 1.0f, 10.0f);
    // No frame is stepped here, so the cleaner's minute does not start to run while the road
    // fills. The block is set up again before each call, so that cars from the call before do not
    // use up its cells.
    while (gen.CarList().size() < 25) {
        gen.Block1()->UpdateMatrix(0.0f, Point(3, 0));
        gen.GenerateCars(15, *gen.Block1());
    }
    std::vector<engine::Ref<NPCCar>> hidden(gen.CarList().begin(), gen.CarList().begin() + 25);
    for (const auto& car : hidden) {
        car->offTheRoad.Raise(car.get());
    }
    ASSERT_EQ(gen.CarPool().size(), 25u);

    engine::ConsoleCapture capture;
    // The first check comes one full minute after set-up.
    field.Run(59.5f);
    EXPECT_FALSE(capture.Contains("PoolCleaner"));
    EXPECT_EQ(gen.CarPool().size(), 25u);
    field.Run(1.0f);
    // The cleaner brings the pool down to 10: 25 − 10 = 15 cars go, taken from the front, which
    // holds those hidden longest.
    EXPECT_EQ(capture.Count(" PoolCleaner || Cleaning 15 cars"), 1);
    ASSERT_EQ(gen.CarPool().size(), 10u);
    for (size_t i = 0; i < hidden.size(); ++i) {
        if (i < 15) {
            // The references turn empty when their cars are destroyed, so the test can hold them
            // without keeping the cars alive.
            EXPECT_FALSE(hidden[i]) << "car " << i << " should be destroyed";
        } else {
            EXPECT_EQ(gen.CarPool()[i - 15].get(), hidden[i].get()) << "car " << i;
        }
    }
    // Ten left is no excess.
    field.Run(60.0f);
    EXPECT_EQ(capture.Count("PoolCleaner"), 1);
}

TEST(CarsGeneratorTest, HighlightMissesCarsOfThePlayersLevelOrMarksOthers) {
    auto check = [](const CarsGenerator& gen, int level) {
        for (const auto& car : gen.CarList()) {
            const bool mine = static_cast<int>(car->CarLevel()) == level;
            EXPECT_EQ(car->highlighted(), mine) << "car of level " << int(car->CarLevel());
            EXPECT_EQ(ActiveMarkers(*car), mine ? 1 : 0) << "car of level " << int(car->CarLevel());
        }
    };
    // Level-5 and level-6 cars come only from target attempts here, so not every seed gives both.
    // The first seed that does is checked and ends the test; without such a seed the test fails
    // instead of passing unchecked.
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        FieldScene field(seed);
        field.gen->GenerateLevel(5, 1.0f, 10.0f);
        const auto levels = Levels(field.gen->CarList());
        if (std::count(levels.begin(), levels.end(), 5) == 0 ||
            std::count(levels.begin(), levels.end(), 6) == 0) {
            continue;
        }
        SCOPED_TRACE("seed " + std::to_string(seed));
        check(*field.gen, 5);
        // The level-up must move the markers on cars already on the road: those of level 5 lose
        // theirs and those of level 6 gain one.
        field.gen->LevelUp(6, 1.0f, 12.0f);
        check(*field.gen, 6);
        return;
    }
    FAIL() << "no seed gave cars of levels 5 and 6";
}
