/*
 * Fills two blocks of road, one behind the other, with a level's traffic and reuses the cars that
 * leave it. Init measures the grid and lays out the blocks; GenerateLevel then places weapons,
 * perks and obstacles before the cars, which take cells still free. A car is listed in carList
 * while on the road; its offTheRoad event sends it to carPool, from which the next car of its
 * level is taken. SetCarCount sets the level and car count that placement and highlighting read,
 * so it has to run before them.
 */
#include "traffic/CarsGenerator.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "engine/Content.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "run/GameManager.h"
#include "traffic/NPCCar.h"

using Global::Log;

namespace {

// Integer quotient that gives 0 for a divisor of 0, as the band arithmetic expects.
int Div(int a, int b) {
    // GenerateCars divides by carLevelRange - 1, which is 0 for a range of 1; the quotient 0 then
    // places no cars.
    return b == 0 ? 0 : a / b;
}
int Mod(int a, int b) {
    // A targetCarRate of 0 makes every slot a target slot in InstantiateAllCars.
    return b == 0 ? 0 : a % b;
}

}  // namespace

// ---- Set-up ----

void CarsGenerator::Awake() {
    // GenerateLevel may come first and run Init itself; the flag keeps a second run from replacing
    // the blocks and starting another PoolCleaner.
    if (!initialized) {
        Init();
    }
}

void CarsGenerator::Init() {
    carSpeedCache = carSpeed;
    // Comes first, as the second block is placed by the zMatrixOffset worked out here.
    SetGrid();
    carMatrix.emplace(laneNumber, lineNumber, startPoint, 0.0f);
    carMatrix2.emplace(laneNumber, lineNumber, Point(carMatrix->EndPoint().x, 0), zMatrixOffset);
    // Two lanes' worth of cells per block is left out: 5 lanes and 10 lines allow 30 cars.
    maximumCars = lineNumber * (laneNumber - 2);
    SetTriggerPosition();
    // Minutes to seconds, set before PoolCleaner starts, as it waits by this value.
    poolCheckWait = poolCheckRate * 60.0f;
    StartRoutine(PoolCleaner());
    initialized = true;
}

void CarsGenerator::SetGrid() {
    engine::Object* left = world().Find("Left Sphere");
    engine::Object* right = world().Find("Right Sphere");
    gridWidth = (left && right) ? right->position().x - left->position().x : 0.0f;
    if (carTemplate) {
        if (auto bounds = engine::TemplateShapeBounds(*carTemplate, "Cube")) {
            carWidth = bounds->size().x;
            carLength = bounds->size().z;
        }
    }
    // The spheres mark the outer lanes, so there is one gap fewer than lanes: 5 lanes over a width
    // of 12 lie 3 apart.
    laneWidth = gridWidth / static_cast<float>(laneNumber - 1);
    placeLength = carLength + zOffset;
    // Limits the sideways jitter to the room beside a car: a lane of 3 and a car of 2 leave 0.5 on
    // either side.
    xMaxOffset = std::min(xMaxOffset, (laneWidth - carWidth) * 0.5f);
    zMatrixOffset = placeLength * static_cast<float>(lineNumber);
    Log::MyYellowLog(fmt::format(
        "gridWidth = {0}, carWidth = {1}, carLength = {2}, zMatrixOffset = {3}, xMaxOffset = {4}",
        gridWidth, carWidth, carLength, zMatrixOffset, xMaxOffset));
}

int CarsGenerator::MaxLevel() const {
    const GameManager* gm = GameManager::Instance();
    // Without a GameManager, 10 stands in, the index of the last car level.
    return gm ? gm->maxLevel : 10;
}

float CarsGenerator::SpeedMultiplier() const {
    const GameManager* gm = GameManager::Instance();
    return gm ? gm->GlobalSpeedMultiplier() : 1.0f;
}

engine::Vec3 CarsGenerator::CellPosition(const Point& p, const Matrix& block, float height) {
    const float jitter = engine::Random::Range(-xMaxOffset, xMaxOffset);
    // Lanes are centred on x = 0: with a width of 12 and lanes 3 apart, lane 0 lies at -6 and lane
    // 2 at 0, before jitter.
    return {laneWidth * static_cast<float>(p.x) - gridWidth * 0.5f + jitter, height,
            block.ZMatrixOffset() + placeLength * static_cast<float>(p.z)};
}

// ---- Levels ----

void CarsGenerator::SetCarCount(int level, float density) {
    currentLevel = level;
    const float maxCars = static_cast<float>(maximumCars);
    const float a = baseCarPercent * maxCars;
    const float b =
        ((static_cast<float>(level) * density) * maxCars) / static_cast<float>(MaxLevel());
    // Grows from the base share towards a full block, rounded down. With 100 cells, a base of 0.2,
    // density 1 and level 5 of 10: 20 + 50 * 0.8 = 60 cars.
    carNumber4currentLevel = static_cast<int>(a + b * (1.0f - baseCarPercent));
}

void CarsGenerator::GenerateLevel(int level, float density, float speed) {
    if (!initialized) {
        Init();
    }
    SetCarCount(level, density);
    GenerateWeapons(*carMatrix);
    GenerateWeapons(*carMatrix2);
    GeneratePerks(*carMatrix);
    GeneratePerks(*carMatrix2);
    GenerateObstacles(*carMatrix);
    GenerateObstacles(*carMatrix2);
    GenerateCars(carNumber4currentLevel, *carMatrix);
    GenerateCars(carNumber4currentLevel, *carMatrix2);
    StartMoveCars(speed, false);
    StartRoutine(SlowAccelerationRoutine(speed, 6.0f));
    ManageHighlightOfCars();
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->PlayRandomMusicContinously();
    }
    Log::MyGreenLog(fmt::format(
        "Generating Level || carNumber4currentLevel = {0}, level = {1}, maximumCars = {2}",
        carNumber4currentLevel, level, maximumCars));
}

// Cars already on the road stay; they get the new speed, and the highlight moves to those of the
// new level.
void CarsGenerator::LevelUp(int level, float density, float speed) {
    SetCarCount(level, density);
    StartMoveCars(speed, false);
    ManageHighlightOfCars();
}

void CarsGenerator::GenerateCars(int carNumber, Matrix& block) {
    const int maxLevel = MaxLevel();
    // The middle of the band of levels, shifted so the band stays within range. With a range of 3
    // and a maximum of 10, level 1 gives middle 3 and levels 0 to 5; level 9 gives 7 and levels 4
    // to 9.
    int m = currentLevel;
    if (currentLevel < carLevelRange) {
        m = carLevelRange;
    } else if (currentLevel > maxLevel - carLevelRange) {
        m = maxLevel - carLevelRange;
    }
    // Starts again for each block, so the limit in InstantiateAllCars applies to one block at a
    // time.
    generatedCarCounter = 0;
    // Cars per level: 60 cars and a range of 4 give 60 / 3 / 2 = 10.
    const int k = Div(carNumber, carLevelRange - 1) / 2;
    auto logLevel = [&](int L) {
        Log::MyCyanLog(fmt::format(
            "Car Generation || currentLevel: {0} || midLevel: {1} || carLevelRange: {2} || i: {3} "
            "|| carNumbersPerLevel: {4} || carNumber: {5}",
            currentLevel, m, carLevelRange, L, k, carNumber));
    };

    if (generationMethod == GenerationMethod::alternation2) {
        for (int L = m - carLevelRange; L < m + carLevelRange; ++L) {
            // Here odd levels get at most one car, by chance, and even levels a fixed number.
            if (L % 2 != 0) {
                if (L == currentLevel || generateForwardLevels) {
                    GenerateTargetCar(L, block);
                }
            } else {
                logLevel(L);
                InstantiateCars(L, Div(carNumber, carLevelRange) / 2, block);
            }
        }
        return;
    }
    const int v = static_cast<int>(generationMethod);
    // The two loops leave out currentLevel and the `v` levels above it; those cars come from the
    // target slots of InstantiateAllCars. With level 5 and `v` = 1, levels 5 and 6 are left out.
    for (int L = m - carLevelRange; L < currentLevel; ++L) {
        logLevel(L);
        InstantiateAllCars(L, k, block);
    }
    for (int L = currentLevel + v + 1; L < m + carLevelRange; ++L) {
        logLevel(L);
        InstantiateAllCars(L, k, block);
    }
}

void CarsGenerator::InstantiateCars(int level, int number, Matrix& block) {
    for (int i = 0; i < number; ++i) {
        TakeFromPoolOrInstantiate(level, block);
        ++generatedCarCounter;
    }
}

void CarsGenerator::InstantiateAllCars(int level, int number, Matrix& block) {
    if (number <= 0) {
        return;
    }
    const int maxLevel = MaxLevel();
    int c = generatedCarCounter;
    for (int slot = 0; slot < number; ++slot) {
        // Once the block's count is reached the counter stands still, so the remaining slots pass
        // without a car.
        if (c >= carNumber4currentLevel) {
            continue;
        }
        // With a rate of 5, slots 0, 5 and 10 go to target cars instead of this level's own.
        if (Mod(c, targetCarRate) != 0) {
            TakeFromPoolOrInstantiate(level, block);
        } else {
            const int top =
                generateForwardLevels
                    ? std::min(currentLevel + static_cast<int>(generationMethod) + 1, maxLevel)
                    : currentLevel + 1;
            for (int T = currentLevel; T < top; ++T) {
                if (T < maxLevel) {
                    GenerateTargetCar(T, block);
                }
            }
        }
        ++generatedCarCounter;
        c = generatedCarCounter;
    }
}

void CarsGenerator::GenerateTargetCar(int carLevel, Matrix& block) {
    // Higher levels are rarer, as the roll must exceed the level: level 3 needs a 4 or more.
    const int r = engine::Random::Range(0, MaxLevel() + 1);
    if (r > carLevel) {
        Log::MyGreenLog(fmt::format(" Instantiating target car of level:{0}", carLevel));
        TakeFromPoolOrInstantiate(carLevel, block);
    } else {
        Log::MyGreenLog(
            fmt::format(" Target car not created this time. || ProbabilityInt: {0}", r));
    }
}

// ---- The pool ----

engine::TemplateRef CarsGenerator::TemplateByLevel(::CarLevel carLevel) {
    const int index = static_cast<int>(carLevel);
    engine::World* world = engine::World::Current();
    // Callers pass plain numbers cast to the enumeration, so the index is checked before it
    // reaches the table.
    if (index < 0 || index >= kCarLevels || !world || !world->hasContent()) {
        Log::MyFuchsiaLog(" No such level!");
        return nullptr;
    }
    return &world->content().GetTemplate(kCarTemplates[index]);
}

NPCCar* CarsGenerator::TakeFromPoolOrInstantiate(int carLevel, Matrix& block) {
    const std::optional<Point> p = block.GetFreePoint();
    auto pooledIt = std::find_if(carPool.begin(), carPool.end(), [carLevel](const auto& car) {
        return car && static_cast<int>(car->carLevel) == carLevel;
    });
    NPCCar* pooled = pooledIt == carPool.end() ? nullptr : pooledIt->get();
    // With no free cell nothing is placed: a pooled car is returned but stays inactive in the
    // pool.
    if (!p) {
        Log::MyFuchsiaLog(" Can't find free point!!!!!!!!!");
        return pooled;
    }
    const engine::Vec3 position = CellPosition(*p, block, spawnHeight);
    NPCCar* car = pooled;
    if (pooled) {
        // Moved before it is switched on, so it does not show up where it left the road.
        pooled->object().SetPosition(position);
        // HideInPool dropped this subscription; without it the car would not return to the pool a
        // second time.
        pooled->offTheRoad.Subscribe<&CarsGenerator::HideInPool>(this);
        pooled->object().SetActive(true);
        carPool.erase(pooledIt);
    } else {
        // A level beyond the last template places nothing; its slot still counts.
        const engine::TemplateRef prototype = TemplateByLevel(static_cast<::CarLevel>(carLevel));
        if (!prototype) {
            return nullptr;
        }
        engine::Object* instance =
            world().Instantiate(*prototype, position, engine::IdentityRotation());
        car = instance->Get<NPCCar>();
        if (!car) {
            return nullptr;
        }
        car->offTheRoad.Subscribe<&CarsGenerator::HideInPool>(this);
    }
    carList.emplace_back(car);
    return car;
}

void CarsGenerator::HideInPool(NPCCar* npcCar) {
    // Added at the back, so the front holds the car that has waited longest, which PoolCleaner
    // removes first.
    carPool.emplace_back(npcCar);
    npcCar->object().SetActive(false);
    // A car waiting in the pool must not be able to enter it twice.
    npcCar->offTheRoad.Unsubscribe<&CarsGenerator::HideInPool>(this);
    engine::EraseRef(carList, npcCar);
}

engine::Routine CarsGenerator::PoolCleaner() {
    for (;;) {
        co_await engine::seconds(poolCheckWait);
        // Signed, so a pool under its capacity gives a negative number; 26 cars with a capacity of
        // 20 give 6 to destroy.
        const int excess = static_cast<int>(carPool.size()) - poolCapacity;
        if (excess <= 0) {
            continue;
        }
        Log::MyFuchsiaLog(fmt::format(" PoolCleaner || Cleaning {0} cars", excess));
        for (int i = 0; i < excess && !carPool.empty(); ++i) {
            // The car may be gone already; its entry is dropped all the same.
            if (NPCCar* oldest = carPool.front().get()) {
                world().Destroy(&oldest->object());
            }
            carPool.erase(carPool.begin());
        }
    }
}

void CarsGenerator::ManageHighlightOfCars() {
    for (const auto& car : carList) {
        if (!car) {
            continue;
        }
        // Compares with the level from the last SetCarCount, and switches the others off so an old
        // highlight does not remain after a level-up.
        if (static_cast<int>(car->carLevel) == currentLevel) {
            car->HighLight();
        } else {
            car->HighlightOff();
        }
    }
}

void CarsGenerator::DumpStart() {
    // Init must have run, as both blocks are read here. Outside the alternation2 method,
    // carNumber4currentLevel still limits the 120.
    GenerateCars(120, *carMatrix);
    GenerateCars(120, *carMatrix2);
    StartMoveCars(15, false);
    Log::MyGreenLog(fmt::format(" Active cars = {0}", carList.size()));
}
