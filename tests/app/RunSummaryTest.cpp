/*
 * Checks the run summary in two ways. Some tests build a world in this process, step it frame by
 * frame and let a RunObserver look after each step; others start the game through the shell and
 * judge its exit code, its output and the JSON file it writes. The in-process tests share global
 * state (the type registry, the random generator and the manager instances), so types are
 * registered and the seed is set before the world is built, and the instances are fetched after
 * the scene is loaded.
 */
#include "app/RunSummary.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/RunProgram.h"
#include "engine/Content.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "game/GameTypes.h"
#include "player/PlayerController.h"
#include "run/GameManager.h"
#include "traffic/CarsGenerator.h"
#include "traffic/NPCCar.h"
#include "traffic/Perk.h"

namespace fs = std::filesystem;

namespace {

// Sixty steps make a second, so the frame counts below turn into time: 150 frames are 2.5 s.
constexpr float kFrame = 1.0f / 60.0f;

// The map with no traffic and no obstacles: only the pick-ups the generator lays at the start, and
// whatever the test puts on the road.
class QuietMap {
public:
    // The comma expression registers the types and seeds the generator before the world is
    // constructed, which the constructor body would be too late for. The observer is created last,
    // once the scene is loaded and the traffic settings are in place.
    QuietMap()
        : world(
              (powerlane::RegisterGameTypes(), engine::Random::Seed(3), POWERLANE_TEST_CONTENT_DIR),
              POWERLANE_TEST_GENERATED_DIR) {
        world.LoadSceneNow(2);
        gm = GameManager::Instance();
        player = PlayerController::Instance();
        gen = gm->Generator();
        gm->carFlowDensity = 0.0f;
        gen->baseCarPercent = 0.0f;
        gen->obstacleCount = 0;
        gen->perksCount = 0;
        gen->weaponCount = 1;
        gen->weaponProbability = 100.0f;
        observer.emplace(world);
    }

    // Steps and observer calls go in pairs, so the observer sees the state after each single step
    // and not just the last.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.Step(kFrame);
            observer->AfterFrame();
        }
    }
    // Reads the player's position at the moment of the call, so work out the place right before
    // using it.
    engine::Vec3 At(const engine::Vec3& offset) const {
        return player->object().position() + offset;
    }
    // A car of a level that touches the player's car in the next frame, and is gone after it.
    void Touch(int levelIndex, const engine::Vec3& offset) {
        // The prefab is named by the level's number, not its index: index 0 gives Car2, index 1
        // Car4 and index 2 Car8.
        const auto& prototype =
            world.content().GetTemplate("Prefabs/Cars/Car" + std::to_string(2 << levelIndex));
        engine::Object* car = world.Instantiate(prototype, At(offset), engine::IdentityRotation());
        Frames(1);
        world.Destroy(car);
        Frames(1);
    }
    // The 3 repeats the seed set in the constructor; change both together.
    powerlane::RunSummary Summary() const { return observer->Summarise(3, 1.0); }

    // The order of these members matters: the observer is declared last and so is destroyed before
    // the world it was built on. The plain pointers are borrowed and start to hold when the scene
    // is loaded.
    engine::World world;
    GameManager* gm = nullptr;
    PlayerController* player = nullptr;
    CarsGenerator* gen = nullptr;
    std::optional<powerlane::RunObserver> observer;
};

// Used for the touches meant as crashes; the touch meant as a merge puts the car right on the
// player's.
const engine::Vec3 kAhead{0.5f, 0.0f, 1.0f};

using app_test::Ran;
using app_test::TempDir;

// The user's own config folder is never touched.
Ran RunBinary(const std::string& args, const TempDir& dir) {
    // Standard error is dropped, so the output that the tests search holds what the program wrote
    // on its standard output.
    return app_test::RunCommand(app_test::GameCommand(args, dir.path(), dir.path()) +
                                " 2>/dev/null");
}

// With exceptions turned off, a missing or broken file gives a discarded value, for which
// is_object() is false, instead of a throw.
nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace

// Stages one event after another so that the counters have known values: a pick-up, a merge, a
// rocket that hits, and two crashes of which the first alone costs a life. The order matters, as
// the shot needs the weapon from the box and the crashes need a car above the player's level.
TEST(RunSummaryTest, CountsAgreeWithWhatHappened) {
    QuietMap map;
    map.Frames(1);
    ASSERT_FALSE(map.gen->PerksList().empty()) << "the generator laid no weapon box";
    // One box onto the car, the others off the road.
    for (size_t i = 0; i < map.gen->PerksList().size(); ++i) {
        Perk* box = map.gen->PerksList()[i].get();
        box->object().SetPosition(i == 0 ? map.At({0.0f, 0.5f, 0.0f})
                                         : engine::Vec3(200.0f, 0.5f, 30.0f));
    }
    map.Frames(2);
    // Holding a weapon proves that the box was picked up; the tap of U further down depends on it.
    ASSERT_NE(map.player->CurrentWeapon(), nullptr);

    map.Touch(0, {0.0f, 0.0f, 0.0f});  // a merge, to level index 1

    // One car of the road in the rocket's line.
    map.gen->baseCarPercent = 0.3f;
    // QuietMap turned the traffic off, so cars are made by hand here, after the percentage has
    // been raised. The others are then moved far to the side, which leaves a single car in the
    // rocket's way.
    map.gen->LevelUp(1, 1.0f, map.gm->Speed());
    map.gen->GenerateCars(map.gen->CarNumber4CurrentLevel(), *map.gen->Block2());
    ASSERT_FALSE(map.gen->CarList().empty());
    NPCCar* target = map.gen->CarList()[0].get();
    for (const auto& car : map.gen->CarList()) {
        car->object().SetPosition(car.get() == target ? map.At({0.0f, 0.5f, 40.0f})
                                                      : engine::Vec3(200.0f, 0.5f, 40.0f));
    }
    map.Frames(45);  // past the launcher's cooldown
    map.world.input().TapKey(engine::Key::U);
    map.Frames(60);
    ASSERT_TRUE(target->isBlowingUp());

    // By now 170 frames, about 2.8 s, have passed before the first crash. The player is at index 1
    // (level 4) and the cars at index 2 (level 8), so they crash instead of merging. Touch takes
    // two frames, so the second crash follows at once: it is counted, but the lives go from 3 to 2
    // and no further.
    map.Frames(60);        // past the damage cooldown the run starts with
    map.Touch(2, kAhead);  // costs a life
    map.Touch(2, kAhead);  // within the cooldown: no life

    const powerlane::RunSummary s = map.Summary();
    EXPECT_EQ(s.merges, 1);
    EXPECT_EQ(s.crashes, 2);
    EXPECT_EQ(s.livesLost, 1);
    EXPECT_EQ(s.lives, 2);
    EXPECT_EQ(s.pickUps, 1);
    EXPECT_EQ(s.shotsFired, 1);
    EXPECT_EQ(s.carsDestroyed, 1);
    EXPECT_EQ(s.levelIndex, 1);
    EXPECT_EQ(s.levelNumber(), 4);
    EXPECT_EQ(s.result, "running");
}

// Each hit comes after 150 quiet frames, long enough for the damage cooldown to run out; with
// shorter waits some hits would cost no life. The cars are one level above the player's, so all
// three are crashes, and the third takes the last life.
TEST(RunSummaryTest, LosingTheLastLifeIsALostRun) {
    QuietMap map;
    for (int hit = 0; hit < 3; ++hit) {
        map.Frames(150);
        map.Touch(1, kAhead);
    }
    const powerlane::RunSummary s = map.Summary();
    EXPECT_EQ(s.livesLost, 3);
    EXPECT_EQ(s.lives, 0);
    EXPECT_EQ(s.result, "lost");
}

TEST(RunSummaryTest, JsonHoldsEveryFieldWithItsKind) {
    TempDir dir;
    const fs::path file = dir.path() / "summary.json";
    const Ran ran =
        RunBinary("--headless --scene 2 --seconds 3 --seed 2 --autopilot --summary-json '" +
                      file.string() + "'",
                  dir);
    ASSERT_EQ(ran.exitCode, 0);
    // The first newline must also be the last character, so the program prints a single line. The
    // searches that follow rule out empty output.
    EXPECT_EQ(ran.output.find('\n'), ran.output.size() - 1) << ran.output;
    EXPECT_NE(ran.output.find("Map1"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("180 frames"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("seed 2"), std::string::npos) << ran.output;

    const nlohmann::json j = ReadJson(file);
    ASSERT_TRUE(j.is_object()) << "not a JSON object";
    EXPECT_EQ(j["scene"], "Map1");
    EXPECT_EQ(j["scene_index"], 2);
    EXPECT_EQ(j["seed"], 2);
    EXPECT_EQ(j["frames"], 180);
    EXPECT_TRUE(j["game_seconds"].is_number_float());
    for (const char* key : {"level", "level_index", "lives", "merges", "crashes", "lives_lost",
                            "pickups", "shots_fired", "cars_destroyed", "obstacles_destroyed",
                            "objects_at_end", "cars_on_road"}) {
        // The JSON value is const, and operator[] on a const object must not be given a missing
        // key, so the key's presence is asserted before it is read.
        ASSERT_TRUE(j.contains(key)) << key;
        EXPECT_TRUE(j[key].is_number_integer()) << key;
    }
    // The level is the number on the car and the index its power: index 0 is level 2, index 1
    // level 4, index 2 level 8.
    EXPECT_EQ(j["level"].get<int>(), 2 << j["level_index"].get<int>());
    for (const char* key : {"longest_level_seconds", "edge_share", "edge_share_worst_level"}) {
        ASSERT_TRUE(j.contains(key)) << key;
        EXPECT_TRUE(j[key].is_number()) << key;
    }
    for (const char* key : {"game_seconds_per_second", "run_seconds_per_second"}) {
        ASSERT_TRUE(j.contains(key)) << key;
        EXPECT_TRUE(j[key].is_number()) << key;
        EXPECT_GT(j[key].get<double>(), 0.0) << key;
    }
    EXPECT_TRUE(j["objects_at_60s"].is_null()) << "a 3 s run has no minute mark";
    EXPECT_EQ(j["result"], "running");
}

// The win must show in both the printed line and the JSON, and a won run still exits with 0.
TEST(RunSummaryTest, PressingNWinsTheRun) {
    TempDir dir;
    const fs::path file = dir.path() / "summary.json";
    const Ran ran =
        RunBinary("--headless --scene 2 --seconds 5 --seed 1 --press N@1 --summary-json '" +
                      file.string() + "'",
                  dir);
    ASSERT_EQ(ran.exitCode, 0);
    EXPECT_NE(ran.output.find("result won"), std::string::npos) << ran.output;
    EXPECT_EQ(ReadJson(file)["result"], "won");
}

// The folder "missing" is never created, so the file cannot be opened for writing.
TEST(RunSummaryTest, AnUnwritableSummaryFileIsAUsageError) {
    TempDir dir;
    const Ran ran = RunBinary("--headless --scene 0 --seconds 1 --seed 1 --summary-json '" +
                                  (dir.path() / "missing" / "summary.json").string() + "'",
                              dir);
    EXPECT_EQ(ran.exitCode, 2);
}

TEST(RunSummaryTest, TheNewFlagsAreReadAndListed) {
    const auto parsed = powerlane::ParseCommandLine({"--autopilot", "--summary-json", "out.json"});
    EXPECT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.autopilot);
    EXPECT_EQ(parsed.options.summaryJson, fs::path("out.json"));
    // A flag given without its value must produce an error that names the flag.
    EXPECT_NE(powerlane::ParseCommandLine({"--summary-json"}).error.find("--summary-json"),
              std::string::npos);
    EXPECT_NE(powerlane::UsageText().find("--autopilot"), std::string::npos);
    EXPECT_NE(powerlane::UsageText().find("--summary-json"), std::string::npos);
}

// A copy of the game's content with one designer value changed in the first map's GameManager.
fs::path ContentWithGameManager(const TempDir& dir, const char* field, float value) {
    // The copy lies inside the temporary folder and goes away with it, so the returned path must
    // not outlive `dir`. Use one folder per copy, as fs::copy fails on files that already exist.
    const fs::path copy = dir.path() / "content";
    fs::copy(POWERLANE_TEST_CONTENT_DIR, copy, fs::copy_options::recursive);
    const fs::path scene = copy / "Scenes/Map1.json";
    nlohmann::json j = ReadJson(scene);
    for (auto& object : j["objects"]) {
        if (!object.contains("behaviours")) {
            continue;
        }
        for (auto& behaviour : object["behaviours"]) {
            if (behaviour["type"] == "GameManager") {
                // Adds the field if the scene does not set it, so a misspelt name would go in
                // without an error here.
                behaviour[field] = value;
            }
        }
    }
    // The stream is a temporary that closes at the end of this statement, so the scene is fully
    // written before the program is started on it.
    std::ofstream(scene) << j.dump(2);
    return copy;
}

// A behaviour step that throws must not pass for a sound run: the summary counts the error
// lines and the program exits with a code of its own.
TEST(RunSummaryTest, FailedStepIsCountedAndGivesItsOwnExitCode) {
    // One changed designer value with the outcome it should lead to. The first row changes a value
    // too, which shows that editing the copy does not itself cause the failure.
    struct Case {
        const char* what;
        const char* field;
        float value;
        int exitCode;
        bool failedSteps;
    };
    // Each speed lies in its own range, so only the run manager's check can refuse the pair.
    for (const Case c :
         {Case{"sound content", "maximumSpeed", 45.0f, 0, false},
          Case{"minimum speed above the maximum", "minimumSpeed", 100.0f, 3, true}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path content = ContentWithGameManager(dir, c.field, c.value);
        const fs::path file = dir.path() / "summary.json";
        const Ran ran = RunBinary("--headless --scene 2 --seconds 2 --seed 1 --content '" +
                                      content.string() + "' --summary-json '" + file.string() + "'",
                                  dir);
        EXPECT_EQ(ran.exitCode, c.exitCode) << ran.output;
        // The summary has to be written even when the program exits with 3, as both rows read it.
        const nlohmann::json j = ReadJson(file);
        ASSERT_TRUE(j.is_object());
        EXPECT_EQ(j["step_failures"].get<int>() > 0, c.failedSteps);
        EXPECT_EQ(j["errors"].get<int>() > 0, c.failedSteps);
        // Failed steps are counted among the errors, so the errors can be more but never fewer.
        EXPECT_GE(j["errors"].get<int>(), j["step_failures"].get<int>());
        EXPECT_NE(ran.output.find(c.failedSteps ? "failed steps " : "errors 0 (failed steps 0)"),
                  std::string::npos)
            << ran.output;
    }
    EXPECT_NE(powerlane::UsageText().find("3 the run finished but a"), std::string::npos)
        << "--help lists the exit code";
}

// --seconds counts frames of 1/60 s, not game seconds (slow time makes the two differ).
TEST(RunSummaryTest, SecondsAreFramesOfASixtiethAndTheHelpSaysSo) {
    EXPECT_NE(powerlane::UsageText().find("as frames of 1/60 s"), std::string::npos);
    TempDir dir;
    const fs::path file = dir.path() / "summary.json";
    const Ran ran = RunBinary(
        "--headless --scene 2 --seconds 3 --seed 1 --summary-json '" + file.string() + "'", dir);
    ASSERT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ReadJson(file)["frames"], 180);
}

// The pool gives blown-up cars back to the road with their flag still set; every hit counts, so a
// run that shoots more cars than the pool holds counts each of them.
TEST(RunSummaryTest, EveryCarShotIsCountedAlsoWhenThePoolGaveItBack) {
    // QuietMap would switch off the traffic this test needs, so the same setup order is repeated
    // by hand: types, seed, world, scene.
    powerlane::RegisterGameTypes();
    engine::Random::Seed(5);
    engine::World world(POWERLANE_TEST_CONTENT_DIR, POWERLANE_TEST_GENERATED_DIR);
    world.LoadSceneNow(2);
    // Only the traffic: no car of the player's to crash, no road objects for the shots to hit.
    world.Find("Player")->SetActive(false);
    CarsGenerator* gen = GameManager::Instance()->Generator();
    gen->obstacleCount = 0;
    gen->perksCount = 0;
    gen->weaponCount = 0;
    powerlane::RunObserver observer(world);

    int shot = 0, reused = 0;
    std::set<const NPCCar*> seen;
    // Aims at three times as many shots as the pool holds, so cars have to come round again. The
    // limit of 7200 frames, 120 s of play, ends the loop if too few cars turn up.
    for (int frame = 0; frame < 60 * 120 && shot < 3 * gen->poolCapacity; ++frame) {
        engine::Object* rocket = nullptr;
        NPCCar* target = nullptr;
        // Entries can be empty or inactive, so the first car really on the road is taken. When
        // there is none, the frame is stepped without a shot.
        for (const auto& ref : gen->CarList()) {
            if (ref && ref->object().activeInHierarchy()) {
                target = ref.get();
                break;
            }
        }
        if (target) {
            // A bare object with the projectile's tag, layer and a collider stands in for a
            // launched rocket. Placed right on the car, it hits within the next step, so one
            // rocket makes one hit.
            rocket = world.CreateObject("Rocket");
            rocket->SetTag("Projectile");
            rocket->SetLayer(world.content().LayerIndex("Projectile"));
            rocket->Add<engine::BoxCollider>();
            rocket->SetPosition(target->object().position());
            // Look the car up before inserting it, or each car would count as reused. Cars are
            // told apart by address, which a car from the pool keeps.
            reused += seen.count(target) ? 1 : 0;
            seen.insert(target);
        }
        world.Step(kFrame);
        observer.AfterFrame();
        if (rocket) {
            ++shot;
            EXPECT_FALSE(target->object().activeSelf()) << "the shot car left the road";
            // The rocket is removed before the next frame, so it cannot hit a second car and upset
            // the one-to-one count.
            world.Destroy(rocket);
        }
    }
    // More shots than the pool has places means that some car was shot twice, which is the case
    // under test.
    EXPECT_GT(shot, gen->poolCapacity);
    EXPECT_GT(reused, 0) << "no car came back from the pool";
    EXPECT_EQ(observer.Summarise(5, 1.0).carsDestroyed, shot);
}
