/*
 * Checks what CarsGenerator puts on the two road blocks: cars, pick-ups and obstacles, and what
 * happens when they are touched. A test sets the templates, budgets and chances on the generator,
 * calls GenerateLevel, then maps world positions back to grid cells or steps the world with a
 * probe on an object. Placement draws from the shared random generator, so seeds and the order of
 * draws decide the outcome. Several test names state the failure they look for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "engine/Audio.h"
#include "engine/Console.h"
#include "engine/Random.h"
#include "traffic/CarsGenerator.h"
#include "traffic/MatrixCollision.h"
#include "traffic/NPCCar.h"
#include "traffic/Obstacle.h"
#include "traffic/Perk.h"
#include "traffic/TrafficTestSupport.h"
#include "traffic/WeaponBox.h"
#include "weapons/Projectile.h"

using namespace traffic_test;

namespace {

// A seed whose first integer draw from [0, 101) is r.
uint64_t SeedDrawing(int r) {
    // The search has no upper limit, so r must lie between 0 and 100 or it never ends. The
    // matching draw has already been used up on return, so the caller must seed again with the
    // result.
    for (uint64_t seed = 1;; ++seed) {
        engine::Random::Seed(seed);
        if (engine::Random::Range(0, 101) == r) {
            return seed;
        }
    }
}

// Block 1 lies at 0 to L and block 2 at L to 2L until the field moves.
int BlockOf(const CarsGenerator& gen, const engine::Behaviour& b) {
    return b.object().position().z < gen.BlockLength() - 0.01f ? 0 : 1;
}

// Counts the refills of both blocks for as long as the subscriptions live.
void CountRefills(engine::World& world, std::vector<engine::ScopedSubscription<>>& subs,
                  int& count) {
    // Both colliders feed the same counter, which is captured by reference and must outlive the
    // subscriptions.
    for (const char* name : {"CarGenerator/Matrix1Collider", "CarGenerator/Matrix2Collider"}) {
        subs.emplace_back(world.Find(name)->Get<MatrixCollision>()->matrixCollision,
                          [&count] { ++count; });
    }
}

}  // namespace

TEST(PlacementTest, SpentWeaponBudgetStillPlacesBoxes) {
    FieldScene field(41);
    CarsGenerator& gen = *field.gen;
    gen.weaponBoxes = {&field.Template("Prefabs/Perks/Box")};
    gen.weaponProbability = 100.0f;
    // With a template present and the chance at 100, the empty budget is the only thing that can
    // keep boxes off the road.
    gen.weaponCount = 0;
    int refills = 0;
    // Declared after the counter, so the subscriptions are destroyed before the variable they
    // write to.
    std::vector<engine::ScopedSubscription<>> subs;
    CountRefills(field.world, subs, refills);
    gen.GenerateLevel(5, 1.0f, 60.0f);
    for (int frame = 0; frame < 12 * 60; ++frame) {
        field.world.Step(kStep);
        ASSERT_TRUE(gen.PerksList().empty()) << "frame " << frame;
        ASSERT_EQ(field.world.FindObjectOfType<WeaponBox>(), nullptr) << "frame " << frame;
    }
    // Ensures that the loop watched later refills too, not just the first filling of the blocks.
    EXPECT_GE(refills, 5);
}

TEST(PlacementTest, OneWeaponLeftPlacesOneBoxOrKeepsPlacingAfterItIsSpent) {
    FieldScene field(42);
    CarsGenerator& gen = *field.gen;
    const engine::Template& box = field.Template("Prefabs/Perks/Box");
    gen.weaponBoxes = {&box, &box};
    gen.weaponProbability = 100.0f;
    gen.weaponCount = 1;
    gen.GenerateLevel(5, 1.0f, 60.0f);
    // The budget is looked at once per block, not per box.
    int perBlock[2] = {0, 0};
    for (const auto& perk : gen.PerksList()) {
        ++perBlock[BlockOf(gen, *perk)];
    }
    // With one weapon left a block still gets both boxes, because placing a box does not spend the
    // budget. The larger count is used since a draw of 100 can leave a box out of one block.
    EXPECT_EQ(std::max(perBlock[0], perBlock[1]), 2);

    Perk* first = gen.PerksList()[0].get();
    Probe(field.world, "Untagged", first->object().position());
    field.world.Step(kStep);
    // The budget falls when a box is consumed, not when it is placed, so this touch brings it from
    // 1 to 0.
    EXPECT_EQ(gen.weaponCount, 0);
    // The old pointer is only compared here, never dereferenced, so it does not matter whether the
    // box still exists.
    EXPECT_EQ(std::count(gen.PerksList().begin(), gen.PerksList().end(), first), 0);

    int refills = 0;
    std::vector<engine::ScopedSubscription<>> subs;
    CountRefills(field.world, subs, refills);
    // A ratchet: the list may shrink as boxes leave the road, but any growth means that a box was
    // placed on a spent budget.
    size_t onRoad = gen.PerksList().size();
    for (int frame = 0; frame < 12 * 60; ++frame) {
        field.world.Step(kStep);
        ASSERT_LE(gen.PerksList().size(), onRoad) << "frame " << frame;
        onRoad = gen.PerksList().size();
    }
    EXPECT_GE(refills, 5);
}

TEST(PlacementTest, ChanceIsComparedOnTheWrongSideOfTheDraw) {
    struct Case {
        bool obstacle;
        float chance;
        int draw;
        bool placed;
    };
    // Both comparisons are strict, so equality places nothing: 50 fails against a draw of 50,
    // while 50.5 passes. Draws run up to 100, so even a chance of 100 misses on one value in 101.
    const Case cases[] = {
        // Pick-ups: placed when the chance, as a float, is above the draw.
        {false, 100.0f, 99, true},
        {false, 100.0f, 100, false},
        {false, 50.0f, 49, true},
        {false, 50.0f, 50, false},
        {false, 50.5f, 50, true},
        {false, 50.5f, 51, false},
        {false, 0.0f, 0, false},
        // Obstacles: placed when the draw is below the chance.
        {true, 35.0f, 34, true},
        {true, 35.0f, 35, false},
        {true, 100.0f, 100, false},
        {true, 0.0f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.obstacle ? "obstacle" : "weapon box") + " at " +
                     std::to_string(c.chance) + ", draw " + std::to_string(c.draw));
        FieldScene field;
        CarsGenerator& gen = *field.gen;
        if (c.obstacle) {
            gen.obstacles = {&field.Template("Prefabs/Obstacles/Block")};
            gen.obstacleCount = 1;
            // The obstacle chance is a whole number, so the obstacle rows of the table use only
            // integral values.
            gen.obstacleProbability = static_cast<int>(c.chance);
        } else {
            gen.weaponBoxes = {&field.Template("Prefabs/Perks/Box")};
            gen.weaponCount = 1;
            gen.weaponProbability = c.chance;
        }
        // The block-1 draw of the first kind with a budget comes first.
        engine::Random::Seed(SeedDrawing(c.draw));
        gen.GenerateLevel(5, 1.0f, 20.0f);
        // Only block 1 is counted. Block 2 makes its own draw later in the sequence, which the
        // chosen seed does not control.
        int inBlock1 = 0;
        if (c.obstacle) {
            for (const auto& o : gen.ObstacleList()) inBlock1 += BlockOf(gen, *o) == 0;
        } else {
            for (const auto& p : gen.PerksList()) inBlock1 += BlockOf(gen, *p) == 0;
        }
        EXPECT_EQ(inBlock1, c.placed ? 1 : 0);
    }
}

TEST(PlacementTest, ObstacleStandsInTheNearHalfOrCarsBlockItsLane) {
    int obstacles = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        FieldScene field(seed);
        CarsGenerator& gen = *field.gen;
        const engine::Template& block = field.Template("Prefabs/Obstacles/Block");
        gen.obstacles = {&block, &block, &block};
        gen.obstacleCount = 20;
        gen.obstacleProbability = 100;
        gen.GenerateLevel(6, 1.0f, 20.0f);
        for (const auto& obstacle : gen.ObstacleList()) {
            ++obstacles;
            const int b = BlockOf(gen, *obstacle);
            // CellOf needs the z where the block starts: 0 for block 1, one block length for block
            // 2.
            const float offset = b * gen.BlockLength();
            const engine::Vec3 p = obstacle->object().position();
            EXPECT_EQ(p.y, 0.0f);
            const Cell o = CellOf(gen, p, offset);
            EXPECT_GE(o.z, 3);
            EXPECT_LT(o.z, 6);
            for (const auto& car : gen.CarList()) {
                if (BlockOf(gen, *car) != b) {
                    continue;
                }
                const Cell c = CellOf(gen, car->object().position(), offset);
                EXPECT_FALSE(c.x == o.x && c.z <= o.z)
                    << "car at (" << c.x << ", " << c.z << ") below the obstacle at (" << o.x
                    << ", " << o.z << ")";
            }
        }
    }
    // Guards against a run that checks next to nothing: 40 seeds, two blocks and three templates
    // allow 240 obstacles at most.
    EXPECT_GT(obstacles, 60);
}

TEST(PlacementTest, PickUpLiesOffTheRouteOrSharesACell) {
    int pickUps = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        FieldScene field(seed);
        CarsGenerator& gen = *field.gen;
        const engine::Template& box = field.Template("Prefabs/Perks/Box");
        const engine::Template& slow = field.Template("Prefabs/Perks/Slow");
        gen.weaponBoxes = {&box, &box, &box};
        gen.perks = {&slow, &slow, &slow};
        gen.weaponCount = gen.perksCount = 10;
        gen.weaponProbability = gen.perkProbability = 100.0f;
        gen.GenerateLevel(5, 1.0f, 20.0f);
        // One set per block, because the same cell coordinates occur in both.
        std::set<Cell> cars[2], used[2];
        for (const auto& car : gen.CarList()) {
            const int b = BlockOf(gen, *car);
            cars[b].insert(CellOf(gen, car->object().position(), b * gen.BlockLength()));
        }
        for (const auto& perk : gen.PerksList()) {
            ++pickUps;
            const int b = BlockOf(gen, *perk);
            const Matrix& block = b == 0 ? *gen.Block1() : *gen.Block2();
            const engine::Vec3 p = perk->object().position();
            EXPECT_EQ(p.y, gen.spawnHeight);
            const Cell cell = CellOf(gen, p, b * gen.BlockLength());
            // An assert, not an expectation, because the cell is used as an index into the grid
            // right after it.
            ASSERT_TRUE(cell.x >= 0 && cell.x < 6 && cell.z >= 0 && cell.z < 6);
            // Without obstacles the taken cells are the route, its entry zone and the cars.
            EXPECT_FALSE(block.carMatrix[cell.x][cell.z]) << "off the route";
            // A car's cell counts as taken just like a route cell, so the grid check alone would
            // accept a pick-up under a car.
            EXPECT_EQ(cars[b].count(cell), 0u) << "under a car";
            // insert reports false for a cell already present. Boxes and perks share the set, so
            // one of each in the same cell fails too.
            EXPECT_TRUE(used[b].insert(cell).second) << "two pick-ups in one cell";
        }
    }
    EXPECT_GT(pickUps, 200);
}

TEST(PlacementTest, FullBlockStopsTheOtherTemplatesOrLogsTheWrongKind) {
    struct Case {
        const char* kind;
        const char* message;
        const char* other;
    };
    const Case cases[] = {
        {"weapon", "Can not find the place for weapon", "Can not find the place for perk"},
        {"perk", "Can not find the place for perk", "Can not find the place for weapon"},
        // Obstacles have no message of their own.
        {"obstacle", "Can not find the place for perk", "Can not find the place for weapon"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FieldScene field(45);
        CarsGenerator& gen = *field.gen;
        const std::string kind = c.kind;
        // Far more templates than a block has places for, each one sure to be tried.
        const engine::Template& prefab =
            field.Template(kind == "weapon" ? "Prefabs/Perks/Box"
                           : kind == "perk" ? "Prefabs/Perks/Slow"
                                            : "Prefabs/Obstacles/Block");
        // A block has 36 cells, so 40 templates cannot all fit, whatever the route looks like.
        const std::vector<engine::TemplateRef> many(40, &prefab);
        if (kind == "weapon") {
            gen.weaponBoxes = many;
            // A budget of one is enough for all 40 templates, as it is checked per block and is
            // not spent by placing.
            gen.weaponCount = 1;
            gen.weaponProbability = 100.0f;
        } else if (kind == "perk") {
            gen.perks = many;
            gen.perksCount = 1;
            gen.perkProbability = 100.0f;
        } else {
            gen.obstacles = many;
            gen.obstacleCount = 1;
            gen.obstacleProbability = 100;
        }
        engine::ConsoleCapture capture;
        gen.GenerateLevel(5, 1.0f, 20.0f);
        // Counts both blocks together, which is why the number of attempts below is 2 * 40 = 80.
        const size_t placed =
            kind == "obstacle" ? gen.ObstacleList().size() : gen.PerksList().size();
        EXPECT_GT(placed, 0u);
        // Every template that found no place says so once and the next one still tries; only
        // the rare draw of 100 skips a template silently.
        const int notPlaced = 80 - static_cast<int>(placed);
        // The slack of 3 covers draws of 100, which skip a template without a message. Among 80
        // draws fewer than one is expected on average.
        EXPECT_GE(capture.Count(c.message), notPlaced - 3);
        EXPECT_LE(capture.Count(c.message), notPlaced);
        // The message of the other kind must not appear at all, since that kind has no templates
        // to place here.
        EXPECT_EQ(capture.Count(c.other), 0);
    }
}

TEST(PlacementTest, ConsumedPickUpStaysOnTheRoadOrCostsTheWrongBudget) {
    struct Case {
        const char* prefab;
        const char* toucher;
        bool weapon;
    };
    // The touching tag varies on purpose: a pick-up is consumed by each of these, and only its own
    // kind decides which budget pays.
    const Case cases[] = {{"Prefabs/Perks/Box", "Untagged", true},
                          {"Prefabs/Perks/Box", "CarTrigger", true},
                          {"Prefabs/Perks/Slow", "Player", false},
                          {"Prefabs/Perks/Slow", "Projectile", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefab) + " touched by " + c.toucher);
        FieldScene field(43);
        CarsGenerator& gen = *field.gen;
        const engine::Template& prefab = field.Template(c.prefab);
        (c.weapon ? gen.weaponBoxes : gen.perks) = {&prefab};
        gen.weaponCount = gen.perksCount = 5;
        gen.weaponProbability = gen.perkProbability = 100.0f;
        gen.GenerateLevel(5, 1.0f, 20.0f);  // the traffic and its pick-ups stand still
        ASSERT_FALSE(gen.PerksList().empty());
        // A Ref turns false once its object is destroyed, so it can still be tested at the end,
        // where a raw pointer would dangle.
        const engine::Ref<Perk> perk = gen.PerksList()[0];
        const size_t before = gen.PerksList().size();
        Probe(field.world, c.toucher, perk->object().position());
        field.world.Step(kStep);
        // The pick-up leaves the list in the very step of the touch, before its object is
        // destroyed.
        EXPECT_EQ(gen.PerksList().size(), before - 1);
        EXPECT_EQ(std::count(gen.PerksList().begin(), gen.PerksList().end(), perk.get()), 0);
        // One unit comes off the budget of the matching kind, 5 to 4, and the other stays at 5.
        EXPECT_EQ(gen.weaponCount, c.weapon ? 4 : 5);
        EXPECT_EQ(gen.perksCount, c.weapon ? 5 : 4);
        ASSERT_TRUE(perk);
        // Hidden at once but destroyed a frame later, so code holding a Ref can meet an inactive
        // pick-up in between.
        EXPECT_FALSE(perk->object().activeSelf());
        // Gone 0.01 s later: on the next frame.
        field.world.Step(kStep);
        EXPECT_FALSE(perk);
    }
}

TEST(PlacementTest, ObstacleLeavesOnAnyTouchOrStaysWhenShotOrCrossed) {
    struct Case {
        const char* tag;
        bool projectile;
        bool removed;
        bool sound;
    };
    // An obstacle is removed by a CarTrigger tag, silently, or by an object with a Projectile
    // component, with an explosion. The tag \"Projectile\" alone does nothing, unlike with a car.
    const Case cases[] = {
        {"Untagged", false, false, false},
        {"Player", false, false, false},
        // It is the projectile's class that counts, not a tag.
        {"Projectile", false, false, false},
        {"CarTrigger", false, true, false},
        {"Untagged", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.projectile ? " projectile" : ""));
        FieldScene field(44);
        CarsGenerator& gen = *field.gen;
        const auto sources = AddSound(field.world);
        gen.obstacles = {&field.Template("Prefabs/Obstacles/Block")};
        gen.obstacleCount = 5;
        gen.obstacleProbability = 100;
        gen.GenerateLevel(5, 1.0f, 20.0f);
        gen.StartMoveCars(0.0f);  // the road stands still
        ASSERT_FALSE(gen.ObstacleList().empty());
        const engine::Ref<Obstacle> obstacle = gen.ObstacleList()[0];
        const size_t before = gen.ObstacleList().size();
        const engine::Vec3 at = obstacle->object().position();
        engine::BoxCollider* probe = Probe(field.world, c.tag, at);
        if (c.projectile) {
            // The component is added before the step, so it is already there when the contact is
            // handled.
            probe->object().Add<Projectile>();
        }
        field.world.Step(kStep);
        EXPECT_EQ(Playing(sources, kExplosion), c.sound ? 1 : 0);
        if (!c.removed) {
            // Touched again and again, it stays.
            for (int i = 0; i < 2; ++i) {
                // Lifting the probe away for one step ends the contact, so putting it back makes a
                // new one instead of prolonging the old.
                probe->object().SetPosition(at + engine::Vec3(0, 5, 0));
                field.world.Step(kStep);
                probe->object().SetPosition(at);
                field.world.Step(kStep);
            }
        }
        EXPECT_EQ(gen.ObstacleList().size(), c.removed ? before - 1 : before);
        // The budget is charged only when the obstacle is removed; touches that leave it standing
        // cost nothing.
        EXPECT_EQ(gen.obstacleCount, c.removed ? 4 : 5);
        ASSERT_TRUE(obstacle);
        // A removed obstacle, unlike a consumed pick-up, stays active until it is destroyed in the
        // following step.
        EXPECT_TRUE(obstacle->object().activeSelf());
        field.world.Step(kStep);
        EXPECT_EQ(static_cast<bool>(obstacle), !c.removed);
    }
}

namespace {

// The taken cells of a block before anything is placed: its route and entry zone.
std::set<Cell> RouteCells(const Matrix& block) {
    std::set<Cell> cells;
    for (int x = 0; x < block.laneNumber; ++x) {
        for (int z = 0; z < block.lineNumber; ++z) {
            // A false entry means taken. Cars and obstacles clear entries in the same grid, so
            // this gives the bare route only when called before GenerateLevel.
            if (!block.carMatrix[x][z]) {
                cells.insert({x, z});
            }
        }
    }
    return cells;
}

}  // namespace

// Pick-ups are placed before obstacles: an obstacle takes its lane's cells, which a pick-up
// placed after it could be handed, off the route.
TEST(PlacementTest, PickUpsStayOnTheRouteWhateverTheObstacles) {
    int pickUps = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        FieldScene field(seed);
        field.world.Step(kStep);  // the generator lays both routes in its start step
        CarsGenerator& gen = *field.gen;
        const engine::Template& box = field.Template("Prefabs/Perks/Box");
        const engine::Template& slow = field.Template("Prefabs/Perks/Slow");
        const engine::Template& block = field.Template("Prefabs/Obstacles/Block");
        gen.weaponBoxes = {&box, &box};
        gen.perks = {&slow, &slow};
        gen.obstacles = {&block, &block, &block, &block};
        gen.weaponCount = gen.perksCount = gen.obstacleCount = 10;
        gen.weaponProbability = gen.perkProbability = 100.0f;
        gen.obstacleProbability = 100;
        // The routes are copied now because placing cars and obstacles will mark further cells as
        // taken, and the live grid could no longer tell these from the route.
        const std::set<Cell> route[2] = {RouteCells(*gen.Block1()), RouteCells(*gen.Block2())};
        gen.GenerateLevel(5, 1.0f, 20.0f);
        // Without an obstacle on the road the seed would not test the order of placement.
        ASSERT_FALSE(gen.ObstacleList().empty());
        for (const auto& perk : gen.PerksList()) {
            ++pickUps;
            const int b = BlockOf(gen, *perk);
            const Cell cell = CellOf(gen, perk->object().position(), b * gen.BlockLength());
            EXPECT_EQ(route[b].count(cell), 1u) << "a pick-up off the route";
        }
    }
    // At most 40 * 2 * 4 = 320 pick-ups are possible; the lower limit shows that the loop had real
    // cases to check.
    EXPECT_GT(pickUps, 100);
}

// A pick-up's place comes from its draws in this order: the chance, the cell (x, then z, again
// until a route cell comes up), then the sideways jitter within xMaxOffset.
TEST(PlacementTest, PickUpIsPlacedByItsDrawsInOrder) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        FieldScene field(seed);
        field.world.Step(kStep);
        CarsGenerator& gen = *field.gen;
        gen.weaponBoxes = {&field.Template("Prefabs/Perks/Box")};
        gen.weaponCount = 1;
        gen.weaponProbability = 100.0f;
        // A range above zero makes the sideways draw visible in the final x position.
        gen.xMaxOffset = 1.5f;
        const std::set<Cell> route = RouteCells(*gen.Block1());

        // The test makes the generator's draws itself, in the same order, and later sets the same
        // seed again so that GenerateLevel repeats them. One extra or missing draw in between
        // shifts the values that follow.
        engine::Random::Seed(seed * 7919);
        const int chance = engine::Random::Range(0, 101);
        // (-1, -1) is on no route, so the loop below draws at least once.
        Cell cell{-1, -1};
        while (!route.count(cell)) {
            // Both coordinates are drawn afresh on each try; keeping x from a rejected cell would
            // break step with the generator.
            const int x = engine::Random::Range(0, gen.Block1()->laneNumber);
            cell = {x, engine::Random::Range(0, gen.Block1()->lineNumber)};
        }
        const float jitter = engine::Random::Range(-gen.xMaxOffset, gen.xMaxOffset);

        engine::Random::Seed(seed * 7919);
        gen.GenerateLevel(0, 0.0f, 0.0f);
        // A chance of 100 is not above a draw of 100, so block 1 gets no box. The first pick-up in
        // the list could then be block 2's, which these draws do not describe.
        if (chance >= 100) {
            continue;  // the box's one chance in 101 of not being placed
        }
        ASSERT_FALSE(gen.PerksList().empty());
        const engine::Vec3 p = gen.PerksList().front()->object().position();
        // The grid is centred on x = 0: lane 0 lies half a grid width to the left, each further
        // lane adds one lane width, and the jitter comes on top.
        EXPECT_FLOAT_EQ(p.x, gen.LaneWidth() * cell.x - gen.GridWidth() * 0.5f + jitter);
        EXPECT_FLOAT_EQ(p.y, gen.spawnHeight);
        // Block 1 starts at z = 0, so no block offset is added, and unlike x the line position has
        // no jitter.
        EXPECT_FLOAT_EQ(p.z, gen.PlaceLength() * cell.z);
    }
}
