#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/RunProgram.h"
#include "audio/SoundManager.h"
#include "engine/Audio.h"
#include "engine/Console.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "run/GameManager.h"
#include "traffic/CarsGenerator.h"
#include "traffic/MatrixCollision.h"
#include "traffic/NPCCar.h"
#include "traffic/Obstacle.h"
#include "traffic/Perk.h"
#include "traffic/TrafficTestSupport.h"

using namespace traffic_test;

namespace {

MatrixCollision* Volume(engine::World& world, const char* name) {
    return world.Find(std::string("CarGenerator/") + name)->Get<MatrixCollision>();
}

void AddRoadObjects(FieldScene& field) {
    CarsGenerator& gen = *field.gen;
    gen.perks = {&field.Template("Prefabs/Perks/Slow")};
    gen.perksCount = 5;
    gen.perkProbability = 100.0f;
    gen.obstacles = {&field.Template("Prefabs/Obstacles/Block")};
    gen.obstacleCount = 5;
    gen.obstacleProbability = 100;
}

// The lanes line 0 of a block leaves free.
std::set<int> LineZeroTaken(const Matrix& m) {
    std::set<int> lanes;
    for (int x = 0; x < m.laneNumber; ++x) {
        if (!m.carMatrix[x][0]) {
            lanes.insert(x);
        }
    }
    return lanes;
}

// The cars of a refill stand on free cells of its block, at the spawn height and within their
// lane; the lanes of line 0 they and the block's obstacles take are added to expected.
void ExpectRefilledOnFreeCells(const CarsGenerator& gen, const Matrix& block, float L,
                               std::set<int>& expected) {
    for (const auto& car : gen.CarList()) {
        const engine::Vec3 p = car->object().position();
        if (p.z >= L - 0.01f) {
            const Cell cell = CellOf(gen, p, L);
            if (cell.x < 0 || cell.x >= block.laneNumber || cell.z < 0 ||
                cell.z >= block.lineNumber) {
                ADD_FAILURE() << "car outside the block at z " << p.z;
                continue;
            }
            EXPECT_FALSE(block.carMatrix[cell.x][cell.z]) << "car on a free cell";
            EXPECT_FLOAT_EQ(p.y, gen.spawnHeight);
            EXPECT_LE(std::abs(p.x - (cell.x * gen.LaneWidth() - gen.GridWidth() * 0.5f)),
                      gen.xMaxOffset + 1e-4f);
            if (cell.z == 0) {
                expected.insert(cell.x);
            }
        }
    }
    for (const auto& obstacle : gen.ObstacleList()) {
        const engine::Vec3 p = obstacle->object().position();
        if (p.z >= L - 0.01f) {
            expected.insert(CellOf(gen, p, L).x);
        }
    }
}

void ExpectNothingPast(const CarsGenerator& gen, float exitZ, int frame) {
    for (const auto& car : gen.CarList()) {
        EXPECT_GT(car->object().position().z, exitZ - 4.0f) << "frame " << frame;
    }
    for (const auto& perk : gen.PerksList()) {
        EXPECT_GT(perk->object().position().z, exitZ - 4.0f) << "frame " << frame;
    }
    for (const auto& obstacle : gen.ObstacleList()) {
        EXPECT_GT(obstacle->object().position().z, exitZ - 4.0f) << "frame " << frame;
    }
}

}  // namespace

TEST(FieldTest, MoveFieldGivesAKindOfObjectTheWrongSpeed) {
    FieldScene field(21);
    CarsGenerator& gen = *field.gen;
    // A run manager that only supplies the multiplier: its start step would generate a level.
    auto* run = field.world.CreateObject("GameManager")->Add<GameManager>();
    run->SetEnabled(false);
    run->SetGlobalSpeedMultiplier(1.5f);
    AddRoadObjects(field);
    gen.GenerateLevel(5, 1.0f, 10.0f);
    ASSERT_FALSE(gen.CarList().empty());
    ASSERT_FALSE(gen.PerksList().empty());
    ASSERT_FALSE(gen.ObstacleList().empty());
    auto* animator = gen.PerksList()[0]->object().Get<engine::TweenAnimator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_FALSE(animator->IsPlaying("rotate"));

    field.world.Step(kStep);
    auto z = [](const engine::Behaviour& b) { return b.object().position().z; };
    std::vector<float> cars, perks, obstacles;
    for (const auto& c : gen.CarList()) cars.push_back(z(*c));
    for (const auto& p : gen.PerksList()) perks.push_back(z(*p));
    for (const auto& o : gen.ObstacleList()) obstacles.push_back(z(*o));
    MatrixCollision* volumes[] = {Volume(field.world, "Matrix1Collider"),
                                  Volume(field.world, "Matrix2Collider")};
    const float v1 = z(*volumes[0]), v2 = z(*volumes[1]);
    // Wheels that may turn show the angle speed the traffic is given.
    NPCCar& turning = *gen.CarList()[0];
    turning.wheelsRotatable = true;
    engine::Object& wheel = *turning.object().Find("Wheel_FL");
    const engine::Quat wheelBefore = wheel.localRotation();

    gen.MoveField(12.0f);
    EXPECT_EQ(CarsGenerator::CurrentSpeed(), 12.0f);
    const float dt = field.world.time().deltaTime;
    // 1.5 × 12 against the traffic's own 20: the traffic drifts forward, the road comes on.
    const float traffic = -(1.5f * 12.0f - 20.0f) * dt;
    const float road = -(1.5f * 12.0f) * dt;
    for (size_t i = 0; i < cars.size(); ++i) {
        EXPECT_NEAR(z(*gen.CarList()[i]) - cars[i], traffic, 1e-4f) << "car " << i;
    }
    for (size_t i = 0; i < perks.size(); ++i) {
        EXPECT_NEAR(z(*gen.PerksList()[i]) - perks[i], traffic, 1e-4f) << "pick-up " << i;
    }
    for (size_t i = 0; i < obstacles.size(); ++i) {
        EXPECT_NEAR(z(*gen.ObstacleList()[i]) - obstacles[i], road, 1e-4f) << "obstacle " << i;
    }
    EXPECT_NEAR(z(*volumes[0]) - v1, traffic, 1e-4f);
    EXPECT_NEAR(z(*volumes[1]) - v2, traffic, 1e-4f);
    EXPECT_TRUE(animator->IsPlaying("rotate"));
    const engine::Quat wheelTurned =
        wheelBefore * engine::EulerDegrees({20.0f * 200.0f * dt, 0, 0});
    EXPECT_NEAR(std::abs(glm::dot(wheel.localRotation(), wheelTurned)), 1.0f, 1e-6f);
}

TEST(FieldTest, StopLeavesTheRoadMovingOrHaltsTheTrafficAtOnce) {
    FieldScene field(22);
    CarsGenerator& gen = *field.gen;
    const auto sources = AddSound(field.world);
    AddRoadObjects(field);
    // At the traffic's own speed the start ramp has nothing to add.
    gen.GenerateLevel(5, 1.0f, 20.0f);
    ASSERT_FALSE(gen.ObstacleList().empty());
    ASSERT_FALSE(gen.CarList().empty());

    engine::AudioSource& motor = *sources[2];
    motor.Stop();
    gen.StartMoveCars(0.0f);
    EXPECT_EQ(CarsGenerator::CurrentSpeed(), 0.0f);
    EXPECT_EQ(gen.CurrentSpeed4Level(), 0.0f);
    // The motor loop is asked to play again.
    EXPECT_TRUE(motor.isPlaying());
    ASSERT_TRUE(motor.clip);
    EXPECT_EQ(motor.clip->name, "bg_sound_8_motor");
    engine::Object& car = gen.CarList()[0]->object();
    engine::Object& obstacle = gen.ObstacleList()[0]->object();
    const float obstacleZ = obstacle.position().z;
    // Thirty equal steps of 20/30, one every 4/30 s; sampled in the middle of each step.
    const float d = 20.0f / 30.0f;
    int frame = 0;
    for (int k = 0; k < 30; ++k) {
        while (frame < 8 * k + 4) {
            const float before = car.position().z;
            const float speed = gen.carSpeed;
            field.world.Step(kStep);
            ++frame;
            EXPECT_NEAR(car.position().z - before, speed * kStep, 1e-4f) << "frame " << frame;
            EXPECT_EQ(obstacle.position().z, obstacleZ);
        }
        EXPECT_NEAR(gen.carSpeed, 20.0f - k * d, 1e-3f) << "step " << k;
    }
    field.Run(0.2f);
    EXPECT_NEAR(gen.carSpeed, 0.0f, 1e-3f);
    const float restZ = car.position().z;
    field.Run(0.5f);
    EXPECT_NEAR(car.position().z, restZ, 1e-3f);
    EXPECT_EQ(obstacle.position().z, obstacleZ);

    // A restart brings the traffic speed back at once and ends a stop under way.
    gen.StartMoveCars(10.0f);
    EXPECT_EQ(gen.carSpeed, 20.0f);
    gen.StartMoveCars(0.0f);
    field.Run(1.0f);
    ASSERT_LT(gen.carSpeed, 20.0f);
    gen.StartMoveCars(10.0f);
    EXPECT_EQ(gen.carSpeed, 20.0f);
    field.Run(4.0f);
    EXPECT_EQ(gen.carSpeed, 20.0f);
}

TEST(FieldTest, RampStartsAwayFromTheTrafficSpeedOrStepsWrong) {
    FieldScene field(23);
    CarsGenerator& gen = *field.gen;
    gen.StartMoveCars(12.0f, true);
    EXPECT_EQ(CarsGenerator::CurrentSpeed(), 20.0f);
    EXPECT_EQ(gen.CurrentSpeed4Level(), 12.0f);
    const float step = 8.0f / 30.0f;
    int frame = 0;
    for (int k = 0; k < 30; ++k) {
        // Each step lasts 0.2 s, twelve frames; sampled in its middle.
        for (; frame < 12 * k + 6; ++frame) {
            field.world.Step(kStep);
        }
        EXPECT_NEAR(CarsGenerator::CurrentSpeed(), 20.0f - k * step, 1e-3f) << "step " << k;
    }
    field.Run(0.2f);
    EXPECT_NEAR(CarsGenerator::CurrentSpeed(), 12.0f, 1e-3f);
    field.Run(1.0f);
    EXPECT_NEAR(CarsGenerator::CurrentSpeed(), 12.0f, 1e-3f);

    // A new speed during a ramp: the remaining steps land on top of it.
    gen.StartMoveCars(12.0f, true);
    field.Run(1.1f);  // five steps done
    gen.StartMoveCars(30.0f);
    EXPECT_EQ(CarsGenerator::CurrentSpeed(), 30.0f);
    field.Run(5.2f);
    EXPECT_NEAR(CarsGenerator::CurrentSpeed(), 30.0f - 25.0f * step, 1e-3f);
}

TEST(FieldTest, RampDuringASlowStopKeepsWaitingOrAddsSteps) {
    FieldScene field(24);
    CarsGenerator& gen = *field.gen;
    gen.StartMoveCars(12.0f, true);
    gen.StartMoveCars(0.0f);
    EXPECT_EQ(CarsGenerator::CurrentSpeed(), 0.0f);
    // The first iteration was already waiting: its step still lands on top of the stop.
    field.Run(0.25f);
    const float carried = -8.0f / 30.0f;
    EXPECT_NEAR(CarsGenerator::CurrentSpeed(), carried, 1e-4f);
    ASSERT_LT(gen.carSpeed, 20.0f);
    // The other 29 iterations pass one frame each and change nothing.
    for (int i = 0; i < 30; ++i) {
        field.world.Step(kStep);
        EXPECT_NEAR(CarsGenerator::CurrentSpeed(), carried, 1e-4f) << "frame " << i;
    }
    // So the ramp is over: a restart now keeps its speed.
    gen.StartMoveCars(5.0f);
    field.Run(7.0f);
    EXPECT_EQ(CarsGenerator::CurrentSpeed(), 5.0f);
}

TEST(FieldTest, RecoilMovesTheFieldWrongOrNeverReturnsToTheLevelSpeed) {
    FieldScene field(25);
    CarsGenerator& gen = *field.gen;
    gen.StartMoveCars(10.0f);
    field.Run(0.1f);
    engine::Object& volume = *field.world.Find("CarGenerator/Matrix1Collider");
    const float before = volume.position().z;
    gen.CarCollision(1.0f);
    EXPECT_EQ(CarsGenerator::CurrentSpeed(), -3.0f);
    // One extra field step at once.
    EXPECT_NEAR(volume.position().z - before, (3.0f + 20.0f) * kStep, 1e-4f);

    auto speedOverAFrame = [&] {
        const float z = volume.position().z;
        field.world.Step(kStep);
        return -(volume.position().z - z) / kStep + gen.carSpeed;
    };
    field.Run(0.25f);
    EXPECT_NEAR(CarsGenerator::CurrentSpeed(), -3.0f, 1e-4f);
    EXPECT_NEAR(speedOverAFrame(), -3.0f, 1e-2f);
    field.Run(0.5f);
    EXPECT_NEAR(CarsGenerator::CurrentSpeed(), -1.5f, 1e-4f);
    EXPECT_NEAR(speedOverAFrame(), -1.5f, 1e-2f);
    field.Run(0.3f);
    EXPECT_EQ(CarsGenerator::CurrentSpeed(), 10.0f);
    EXPECT_NEAR(speedOverAFrame(), 10.0f, 1e-2f);
    EXPECT_EQ(gen.carSpeed, 20.0f);
}

TEST(FieldTest, BlockVolumeRefillsOnAnotherTag) {
    struct Case {
        const char* tag;
        bool refills;
    };
    for (const Case c : {Case{"Untagged", false}, Case{"CarTrigger", false}, Case{"Player", false},
                         Case{"MatrixTrigger", true}}) {
        SCOPED_TRACE(c.tag);
        FieldScene field(26);
        CarsGenerator& gen = *field.gen;
        gen.LevelUp(5, 1.0f, 20.0f);  // no ramp: the field stands still
        gen.GenerateCars(15, *gen.Block1());
        const auto cells = gen.Block1()->carMatrix;
        const size_t cars = gen.CarList().size();
        int raised = 0;
        Volume(field.world, "Matrix1Collider")->matrixCollision.Subscribe([&] { ++raised; });

        engine::BoxCollider* probe =
            Probe(field.world, c.tag, field.world.Find("CarGenerator/Matrix1Collider")->position(),
                  engine::Vec3(4.0f));
        probe->object().SetLayer(field.world.content().LayerIndex("Relay"));
        field.world.Step(kStep);
        EXPECT_EQ(raised, c.refills ? 1 : 0);
        if (c.refills) {
            EXPECT_EQ(gen.Block1()->ZMatrixOffset(), gen.BlockLength());
            EXPECT_GT(gen.CarList().size(), cars);
        } else {
            EXPECT_EQ(gen.Block1()->ZMatrixOffset(), 0.0f);
            EXPECT_EQ(gen.Block1()->carMatrix, cells);
            EXPECT_EQ(gen.CarList().size(), cars);
        }
    }
}

TEST(FieldTest, SetUpMeasuresTheGridWrongOrMisplacesTheBlocks) {
    powerlane::RegisterGameTypes();
    engine::Random::Seed(32);
    engine::World world(kGameContent, kGameGenerated);
    engine::ConsoleCapture capture;
    world.LoadSceneNow(2);
    if (engine::Object* player = world.Find("Player")) {
        player->SetActive(false);
    }
    auto* gen = world.Find("CarGenerator")->Get<CarsGenerator>();
    ASSERT_TRUE(gen->Initialized());
    // Road edges at ±10, the 2 × 4 body of the car template, 7 lines of places of 4 + 4 along
    // the road.
    EXPECT_TRUE(capture.Contains(
        "gridWidth = 20, carWidth = 2, carLength = 4, zMatrixOffset = 56, xMaxOffset = 0.6"));
    EXPECT_EQ(gen->LaneWidth(), 4.0f);
    EXPECT_EQ(gen->PlaceLength(), 8.0f);
    EXPECT_EQ(gen->MaximumCars(), 28);
    const float L = gen->BlockLength();
    ASSERT_EQ(L, 56.0f);

    const char* names[] = {"CarGenerator/Matrix1Collider", "CarGenerator/Matrix2Collider"};
    for (int b = 0; b < 2; ++b) {
        engine::Object* volume = world.Find(names[b]);
        EXPECT_EQ(volume->position().z, (0.5f + b) * L);
        EXPECT_EQ(volume->Get<engine::BoxCollider>()->size(), engine::Vec3(20.0f, 0.5f, L));
    }
    const engine::Vec3 relay = world.Find("CarMatrixTrigger")->position();
    EXPECT_EQ(relay, engine::Vec3(0.0f, 0.5f, -L));

    // Block 1 enters at lane 3; block 2, one block further on, where block 1's route ends.
    EXPECT_EQ(gen->Block1()->ZMatrixOffset(), 0.0f);
    EXPECT_EQ(LineZeroTaken(*gen->Block1()), (std::set<int>{2, 3}));
    EXPECT_EQ(gen->Block2()->ZMatrixOffset(), L);
    const int x = gen->Block1()->EndPoint().x;
    std::set<int> entry{x};
    if (x >= 1) {
        entry.insert(x - 1);
    }
    EXPECT_EQ(LineZeroTaken(*gen->Block2()), entry);

    // The run manager's start step generates level 0: the field starts at the traffic's own
    // speed and reaches the map's minimum speed six seconds later.
    world.Step(kStep);
    EXPECT_EQ(gen->CurrentLevel(), 0);
    EXPECT_EQ(CarsGenerator::CurrentSpeed(), gen->carSpeed);
    RunFor(world, 6.1f);
    EXPECT_NEAR(CarsGenerator::CurrentSpeed(), GameManager::Instance()->minimumSpeed, 1e-3f);
}

// Two minutes of the shipped map: its run manager generates level 0 in its start step and the
// field relays the blocks from then on.
TEST(FieldTest, RelayRefillsABlockOutOfLineOrLosesCarsOnTheWay) {
    powerlane::RegisterGameTypes();
    engine::Random::Seed(31);
    engine::World world(kGameContent, kGameGenerated);
    engine::ConsoleCapture capture;
    world.LoadSceneNow(2);
    // This is about the traffic alone: a player's car would merge with it and crash into it.
    if (engine::Object* player = world.Find("Player")) {
        player->SetActive(false);
    }
    auto* gen = world.Find("CarGenerator")->Get<CarsGenerator>();
    const float L = gen->BlockLength();
    ASSERT_GT(L, 0.0f);
    engine::Object* carTrigger = world.Find("CarTrigger");
    ASSERT_NE(carTrigger, nullptr);
    const float exitZ = carTrigger->position().z;

    struct BlockState {
        std::vector<std::vector<bool>> cells;
        std::vector<Point> perkCells;
        Point end;
    };
    auto state = [](const Matrix& m) {
        return BlockState{m.carMatrix, m.perkCoordinates, m.EndPoint()};
    };
    BlockState last1 = state(*gen->Block1()), last2 = state(*gen->Block2());
    int refills[2] = {0, 0};

    auto checkRefill = [&](int index) {
        Matrix& block = index == 0 ? *gen->Block1() : *gen->Block2();
        const Matrix& other = index == 0 ? *gen->Block2() : *gen->Block1();
        const BlockState& otherBefore = index == 0 ? last2 : last1;
        engine::Object* volume = world.Find(index == 0 ? "CarGenerator/Matrix1Collider"
                                                       : "CarGenerator/Matrix2Collider");
        engine::Object* otherVolume = world.Find(index == 0 ? "CarGenerator/Matrix2Collider"
                                                            : "CarGenerator/Matrix1Collider");
        SCOPED_TRACE("refill " + std::to_string(refills[index]) + " of block " +
                     std::to_string(index + 1));
        ++refills[index];
        // The other block is untouched.
        EXPECT_EQ(other.carMatrix, otherBefore.cells);
        EXPECT_EQ(other.perkCoordinates, otherBefore.perkCells);
        // One block length behind the other, entering where the other's route ended.
        EXPECT_EQ(block.ZMatrixOffset(), L);
        EXPECT_FLOAT_EQ(volume->position().z, 1.5f * L);
        EXPECT_NEAR(volume->position().z - otherVolume->position().z, L, 1.5f);
        const int x = other.EndPoint().x;
        std::set<int> expected{x};
        if (x >= 1) {
            expected.insert(x - 1);
        }
        // Line 0 also holds this refill's cars there and every new obstacle's lane.
        ExpectRefilledOnFreeCells(*gen, block, L, expected);
        const std::set<int> taken = LineZeroTaken(block);
        EXPECT_EQ(taken, expected) << "entry lane " << x;
        // Re-used cars keep their marker while pooled; the refill sets every car right.
        for (const auto& car : gen->CarList()) {
            EXPECT_EQ(car->highlighted(), static_cast<int>(car->CarLevel()) == gen->CurrentLevel());
        }
    };
    engine::ScopedSubscription<> s1(
        world.Find("CarGenerator/Matrix1Collider")->Get<MatrixCollision>()->matrixCollision,
        [&] { checkRefill(0); });
    engine::ScopedSubscription<> s2(
        world.Find("CarGenerator/Matrix2Collider")->Get<MatrixCollision>()->matrixCollision,
        [&] { checkRefill(1); });

    std::set<const NPCCar*> everPooled;
    std::vector<engine::Ref<NPCCar>> onRoad;
    std::vector<float> roadZ;
    size_t maxPool = 0;
    int reused = 0, left = 0;
    for (int frame = 0; frame < 120 * 60; ++frame) {
        world.Step(kStep);
        for (const auto& car : gen->CarList()) {
            ASSERT_TRUE(car && car->object().activeSelf()) << "frame " << frame;
            if (everPooled.count(car.get()) != 0 &&
                std::find(onRoad.begin(), onRoad.end(), car.get()) == onRoad.end()) {
                ++reused;
            }
        }
        for (size_t i = 0; i < onRoad.size(); ++i) {
            const auto& car = onRoad[i];
            if (!car || std::find(gen->CarList().begin(), gen->CarList().end(), car.get()) !=
                            gen->CarList().end()) {
                continue;
            }
            ++left;
            // It left through the exit volume: it was about to cross it.
            EXPECT_NEAR(roadZ[i], exitZ, 4.0f) << "frame " << frame;
            EXPECT_NE(std::find(gen->CarPool().begin(), gen->CarPool().end(), car.get()),
                      gen->CarPool().end());
        }
        // Nothing drives on past the exit.
        ExpectNothingPast(*gen, exitZ, frame);
        for (const auto& car : gen->CarPool()) {
            if (car) {
                EXPECT_FALSE(car->object().activeSelf());
                everPooled.insert(car.get());
            }
        }
        maxPool = std::max(maxPool, gen->CarPool().size());
        onRoad = gen->CarList();
        roadZ.clear();
        for (const auto& car : onRoad) {
            roadZ.push_back(car->object().position().z);
        }
        last1 = state(*gen->Block1());
        last2 = state(*gen->Block2());
    }
    EXPECT_GE(refills[0], 10);
    EXPECT_GE(refills[1], 10);
    EXPECT_GT(left, 0);
    EXPECT_GT(maxPool, 0u);
    EXPECT_GT(reused, 0);
    EXPECT_EQ(FailedSteps(capture.Lines()), 0);
}

// Should a refill fail part-way all the same (here: the scene was checked against the game's
// content, but the world reads a copy that lacks a high level's car, which the refills at that
// level ask for), the block's volume still moves on, so the relay keeps refilling blocks instead of
// leaving the road empty.
TEST(FieldTest, RefillThatFailsLeavesTheRelayWorking) {
    powerlane::RegisterGameTypes();
    engine::Random::Seed(31);
    engine::World checked(kGameContent, kGameGenerated);
    const engine::SceneDesc& map = checked.content().Scene(2);
    namespace fs = std::filesystem;
    app_test::TempDir dir;
    const fs::path copy = dir.path() / "content";
    fs::copy(kGameContent, copy, fs::copy_options::recursive);
    fs::remove(copy / "Prefabs/Cars/Car1024.json");
    engine::World world(copy, kGameGenerated);
    engine::ConsoleCapture capture;
    world.LoadSceneNow(map);
    if (engine::Object* player = world.Find("Player")) {
        player->SetActive(false);
    }
    world.Step(1.0f / 60.0f);
    auto* gen = world.Find("CarGenerator")->Get<CarsGenerator>();
    gen->LevelUp(9, 1.0f, CarsGenerator::CurrentSpeed());
    for (int frame = 0; frame < 60 * 60; ++frame) {
        world.Step(1.0f / 60.0f);
    }
    EXPECT_GE(capture.Count("Prefabs/Cars/Car1024.json"), 4)
        << "the relay stopped after the first failed refill";
}
