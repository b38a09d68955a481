/*
 * Runs the map's roadside tiles and checks that they look like one endless verge. In each frame a
 * tile moves along -z by road speed times multiplier times frame time, at most one unit forward;
 * on touching a volume tagged RoadsideEnd it is put back at the StartPosition marker. The fixture
 * loads the map, settles the traffic and takes one step, after which a test sets speeds or moves
 * objects and steps the world itself. Names of tests describe the failure they guard against.
 */
#include "traffic/Environement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Shape.h"
#include "engine/World.h"
#include "game/GameTypes.h"
#include "run/GameManager.h"
#include "traffic/CarsGenerator.h"

namespace {

constexpr int kMapBuildIndex = 2;
constexpr int kTiles = 7;
// Binary-exact, so a step of the road compares exactly.
constexpr float kFrame = 1.0f / 64.0f;

// The shipped map's roadside. Without traffic on the road, nothing hits the player's car and
// slows the road down behind the test's back.
class Roadside {
public:
    // The comma expression registers the types and seeds the random numbers before the world is
    // constructed. The constructor body would be too late for that, as members are initialised
    // first. The fixed seed makes runs repeatable.
    explicit Roadside(bool traffic = false)
        : world(
              (powerlane::RegisterGameTypes(), engine::Random::Seed(5), POWERLANE_TEST_CONTENT_DIR),
              POWERLANE_TEST_GENERATED_DIR) {
        world.LoadSceneNow(kMapBuildIndex);
        gm = GameManager::Instance();
        auto* gen = world.Find("CarGenerator")->Get<CarsGenerator>();
        if (traffic) {
            gm->isTestMode = true;  // the run goes on however often the car is hit
        } else {
            // These are cleared between loading and the first step, so no frame runs with the
            // map's own amounts.
            gm->carFlowDensity = 0.0f;
            gen->baseCarPercent = 0.0f;
            gen->obstacleCount = 0;
            gen->weaponCount = 0;
            gen->perksCount = 0;
        }
        world.Step(kFrame);
    }

    engine::Object* Tile(int n) const { return world.Find("Roadside/Tile" + std::to_string(n)); }
    engine::Object* Marker() const { return world.Find("Roadside/StartPosition"); }

    // The road's speed, as a level would set it.
    void SetSpeed(float speed) {
        // Equal limits leave the level nothing to choose between, so level 0 gives exactly this
        // speed.
        gm->minimumSpeed = speed;
        gm->maximumSpeed = speed;
        gm->SpeedByLevel(0);
    }

    // Takes its layer from the map's real end volume, so that the tag is the only thing that
    // decides whether a tile reacts. The box is 80 wide, enough to span the road from x = 0.
    engine::Object* Volume(const std::string& tag, const engine::Vec3& at) {
        engine::Object* o = world.CreateObject("Volume");
        o->SetTag(tag);
        o->SetLayer(world.Find("RoadsideEnd")->layer());
        o->SetPosition(at);
        o->Add<engine::BoxCollider>()->SetSize(engine::Vec3(80.0f, 6.0f, 1.0f));
        return o;
    }

    engine::World world;
    GameManager* gm = nullptr;
};

}  // namespace

TEST(RoadsideTest, TileStepsMoreThanAUnitOrMovesWithTheRoadStopped) {
    struct Case {
        const char* what;
        float speed;
        float multiplier;
        float dt;
        float timeScale;
        float step;  // along -z
    };
    // The expected step is speed * multiplier * dt * timeScale, cut to 1. For example, 45 * 3 / 20
    // = 6.75 gives 1, while 20 / 64 = 0.3125 stays as it is. A negative multiplier gives a
    // negative step, so z grows.
    const Case cases[] = {
        {"a step of exactly one", 64.0f, 1.0f, 1.0f / 64.0f, 1.0f, 1.0f},
        {"fast road, boosted, long frame", 45.0f, 3.0f, 1.0f / 20.0f, 1.0f, 1.0f},
        {"far beyond a unit", 1000.0f, 1.0f, 1.0f / 64.0f, 1.0f, 1.0f},
        {"the map's road", 20.0f, 1.0f, 1.0f / 64.0f, 1.0f, 0.3125f},
        {"half the multiplier", 20.0f, 0.5f, 1.0f / 64.0f, 1.0f, 0.15625f},
        {"half the time scale", 20.0f, 1.0f, 1.0f / 64.0f, 0.5f, 0.15625f},
        {"road stopped", 0.0f, 1.0f, 1.0f / 64.0f, 1.0f, 0.0f},
        {"time stopped", 20.0f, 1.0f, 1.0f / 64.0f, 0.0f, 0.0f},
        {"road backing up", 20.0f, -1.5f, 1.0f / 64.0f, 1.0f, -0.46875f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Roadside roadside;
        roadside.SetSpeed(c.speed);
        roadside.gm->SetGlobalSpeedMultiplier(c.multiplier);
        roadside.world.time().timeScale = c.timeScale;
        // Tiles far from the recycling volume.
        const int tiles[] = {3, 4, 5};
        std::vector<engine::Vec3> before;
        for (const int n : tiles) {
            before.push_back(roadside.Tile(n)->position());
        }
        roadside.world.Step(c.dt);
        for (size_t i = 0; i < before.size(); ++i) {
            const engine::Vec3 after = roadside.Tile(tiles[i])->position();
            EXPECT_EQ(after.x, before[i].x);
            EXPECT_EQ(after.y, before[i].y);
            // Exact comparison works because the 1/64 frames are binary fractions, and the one
            // case with a 1/20 frame ends at the cap of 1.
            EXPECT_EQ(after.z, before[i].z - c.step) << "Tile" << tiles[i];
        }
    }
}

TEST(RoadsideTest, RecycledTileKeepsItsHeightOrMissesTheMarker) {
    // The tile is raised, off to the side and stretched; the marker stands off the road's axis
    // and above it, so that every coordinate of the landing place is its own.
    for (const float stretch : {1.0f, 2.0f}) {
        SCOPED_TRACE("tile stretched " + std::to_string(stretch));
        // ASSERT_EQ returns from the function it stands in. Inside this lambda, called at once, it
        // ends only the current stretch and the loop goes on.
        [&] {
            Roadside roadside;
            engine::Object* marker = roadside.Marker();
            marker->SetPosition(marker->position() + engine::Vec3(3.0f, 7.0f, 0.0f));
            engine::Object* tile = roadside.Tile(4);
            tile->SetLocalScale({1.0f, 1.0f, stretch});
            const engine::Vec3 end = roadside.world.Find("RoadsideEnd")->position();
            // Ten units past the end volume is less than the half length of 20, so the tile
            // reaches the volume in the next step.
            tile->SetPosition({-5.0f, 2.5f, end.z + 10.0f});
            const float halfLength = tile->Get<engine::BoxCollider>()->size().z * 0.5f;
            ASSERT_EQ(halfLength, 20.0f);

            roadside.world.Step(kFrame);
            const engine::Vec3 m = marker->position();
            // The height is reset to 0 instead of taking the marker's. The offset uses the
            // collider's own size, without the object's scale, so a tile stretched to 2 still
            // lands 20 units past the marker, not 40.
            EXPECT_EQ(tile->position(), engine::Vec3(m.x, 0.0f, m.z + halfLength));
        }();
    }
}

TEST(RoadsideTest, TagDifferingOnlyByCaseRecyclesTile) {
    struct Case {
        const char* tag;
        bool recycles;
    };
    const Case cases[] = {{"RoadsideEnd", true},
                          {"roadsideEnd", false},
                          {"ROADSIDEEND", false},
                          {"roadsideend", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Roadside roadside;
        engine::Object* tile = roadside.Tile(4);
        const engine::Vec3 before = tile->position();
        roadside.Volume(c.tag, {0.0f, 1.0f, before.z});
        roadside.world.Step(kFrame);
        // This leaves out the one-unit cap, so it matches only while the road covers less than a
        // unit per frame.
        const float moved = roadside.gm->Speed() * roadside.gm->GlobalSpeedMultiplier() * kFrame;
        const engine::Vec3 m = roadside.Marker()->position();
        // The tag comparison is case-sensitive: with any other spelling the tile just moves on.
        // The 20 is half the tile's length.
        EXPECT_EQ(tile->position(), c.recycles ? engine::Vec3(m.x, 0.0f, m.z + 20.0f)
                                               : before - engine::Vec3(0.0f, 0.0f, moved));
    }
}

TEST(RoadsideTest, RoadsideOpensAGapOverAMinute) {
    struct Case {
        const char* what;
        bool traffic;
        float speed;  // 0: the map's own
    };
    // The map's traffic hits the car now and then, and the road slows down, backs up and picks
    // up again after each hit.
    const Case cases[] = {{"the map's road", false, 0.0f},
                          {"a road faster than a unit a frame", false, 100.0f},
                          {"the map's traffic", true, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Roadside roadside(c.traffic);
        // At 100 a frame of 1/60 would cover about 1.67 units, so this case runs with the cap in
        // force throughout.
        if (c.speed > 0.0f) {
            roadside.SetSpeed(c.speed);
        }
        std::vector<engine::Object*> tiles;
        for (int n = 1; n <= kTiles; ++n) {
            tiles.push_back(roadside.Tile(n));
        }
        std::vector<int> recycled(kTiles, 0);
        std::vector<float> last(kTiles);
        for (int i = 0; i < kTiles; ++i) {
            last[i] = tiles[i]->position().z;
        }
        // The verge is the ground that must run on without a break.
        auto ground = [](const engine::Object* tile) {
            return tile->Find("VergeL")->Get<engine::Shape>()->bounds();
        };
        int gaps = 0;
        float slowest = 1.0f;
        for (int frame = 0; frame < 60 * 60; ++frame) {
            roadside.world.Step(1.0f / 60.0f);
            slowest = std::min(slowest, roadside.gm->GlobalSpeedMultiplier());
            // Recycling changes which tile is in front, so neighbours are sorted anew each frame.
            // A copy is sorted because recycled and last are indexed by the original order.
            std::vector<engine::Object*> order = tiles;
            std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
                return a->position().z < b->position().z;
            });
            for (size_t i = 0; i + 1 < order.size(); ++i) {
                const float end = ground(order[i]).max.z;
                const float next = ground(order[i + 1]).min.z;
                // Overlapping verges are accepted; only open space counts. Every gap is counted,
                // but just the first five are printed, to keep the output readable.
                if (next > end && gaps++ < 5) {
                    ADD_FAILURE() << "frame " << frame << ": a gap of " << next - end << " between "
                                  << order[i]->name() << " and " << order[i + 1]->name();
                }
            }
            for (int t = 0; t < kTiles; ++t) {
                const float z = tiles[t]->position().z;
                // Only a jump of more than one unit towards +z counts as recycling. A road that
                // backs up also raises z, but in small steps: speed 20 at multiplier -1.5 gives
                // 0.5 per frame.
                recycled[t] += z > last[t] + 1.0f ? 1 : 0;
                last[t] = z;
            }
        }
        EXPECT_EQ(gaps, 0);
        if (c.traffic) {
            // Guards the case itself: unless a hit turned the multiplier negative, the backing
            // road was never tested.
            EXPECT_LT(slowest, 0.0f) << "no hit ever backed the road up";
        }
        for (int t = 0; t < kTiles; ++t) {
            // A tile that never returned would make the absence of gaps meaningless.
            EXPECT_GT(recycled[t], 0) << tiles[t]->name() << " never came round";
        }
    }
}
