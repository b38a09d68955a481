/*
 * Drives the traffic field from two pieces of shared state: currentSpeed, which Update hands to
 * MoveField each frame, and the two Matrix blocks, which record the taken grid cells. Speed
 * changes come in through StartMoveCars and CarCollision, whose routines go on altering
 * currentSpeed or carSpeed over several seconds. The blocks are relayed by events: a block's
 * collision volume calls UpdateMatrix1 or UpdateMatrix2, which lays a new path from the other
 * block's end and refills the cells. Objects on the field sit in lists that MoveField scrolls, so
 * whatever leaves its list stops moving with the field.
 */
#pragma once

#include <optional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Physics.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/TypeRegistry.h"
#include "traffic/CarLevel.h"
#include "traffic/GenerationMethod.h"
#include "traffic/Matrix.h"
#include "traffic/Point.h"

class MatrixCollision;
class NPCCar;
class Obstacle;
class Perk;
class RoadObject;

// The traffic field of a map: two grid blocks that take turns ahead of the player, filled with
// cars of a band of levels around the player's, pick-ups and obstacles, all scrolled towards the
// player every frame. Generation and the car pool live in CarsGenerator.cpp, scrolling and the
// relay of the blocks in CarsGeneratorField.cpp, road objects in CarsGeneratorPlacement.cpp.
class CarsGenerator : public engine::Behaviour {
public:
    // Designer values, set per scene.
    int laneNumber = 6;
    int lineNumber = 6;
    float xMaxOffset = 0.0f;
    float zOffset = 2.0f;
    float spawnHeight = 1.0f;
    engine::TemplateRef carTemplate = nullptr;
    // The cars' own speed, subtracted from the road speed to get how fast they close on the
    // player. It changes at run time: a slow stop counts it down and StartMoveCars restores it
    // from carSpeedCache.
    float carSpeed = 20.0f;
    int carLevelRange = 5;
    GenerationMethod generationMethod = GenerationMethod::control4Levels;
    bool generateForwardLevels = true;
    int targetCarRate = 2;
    float baseCarPercent = 0.3f;
    float poolCheckRate = 1.0f;  // minutes
    int poolCapacity = 10;
    int obstacleCount = 0;
    // Compared with a draw from 0 to 100, so 30 succeeds for the draws 0 to 29 and 0 never
    // succeeds.
    int obstacleProbability = 0;
    std::vector<engine::TemplateRef> obstacles;
    // A remaining budget rather than a fixed total: RoadObjectTriggerHandler takes one off when a
    // box is touched.
    int weaponCount = 0;
    float weaponProbability = 0.0f;
    std::vector<engine::TemplateRef> weaponBoxes;
    int perksCount = 0;
    float perkProbability = 0.0f;
    std::vector<engine::TemplateRef> perks;

    static float CurrentSpeed() { return currentSpeed; }
    static engine::TemplateRef TemplateByLevel(::CarLevel carLevel);

    void GenerateLevel(int level, float density, float speed);
    void LevelUp(int level, float density, float speed);
    void GenerateCars(int carNumber, Matrix& carMatrix);

    void StartMoveCars(float speed, bool slowly = false);
    // The speed given is also stored in currentSpeed, so one call stays in force through Update
    // until something sets another.
    void MoveField(float speed);
    void CarCollision(float collisionTime);

    // A stress fill of 240 cars for measurements; nothing in the game calls it.
    void DumpStart();

    void Awake() override;
    void Update() override;

    // Read access for the rest of the game and for tests.
    const std::vector<engine::Ref<NPCCar>>& CarList() const { return carList; }
    const std::vector<engine::Ref<NPCCar>>& CarPool() const { return carPool; }
    const std::vector<engine::Ref<Perk>>& PerksList() const { return perksList; }
    const std::vector<engine::Ref<Obstacle>>& ObstacleList() const { return obstacleList; }
    // Points into the optional member, so the caller must not delete it or keep it beyond the
    // generator's life; null until the block exists.
    Matrix* Block1() { return carMatrix ? &*carMatrix : nullptr; }
    Matrix* Block2() { return carMatrix2 ? &*carMatrix2 : nullptr; }
    int CurrentLevel() const { return currentLevel; }
    int CarNumber4CurrentLevel() const { return carNumber4currentLevel; }
    int MaximumCars() const { return maximumCars; }
    float CurrentSpeed4Level() const { return currentSpeed4Level; }
    float LaneWidth() const { return laneWidth; }
    float GridWidth() const { return gridWidth; }
    float PlaceLength() const { return placeLength; }
    float BlockLength() const { return zMatrixOffset; }
    float CarWidth() const { return carWidth; }
    float CarLength() const { return carLength; }
    bool Initialized() const { return initialized; }

private:
    // Set-up and generation.
    void Init();
    void SetGrid();
    int MaxLevel() const;
    float SpeedMultiplier() const;
    void SetCarCount(int level, float density);
    void GenerateTargetCar(int carLevel, Matrix& carMatrix);
    void InstantiateCars(int level, int number, Matrix& carMatrix);
    void InstantiateAllCars(int level, int number, Matrix& carMatrix);
    NPCCar* TakeFromPoolOrInstantiate(int carLevel, Matrix& carMatrix);
    void HideInPool(NPCCar* npcCar);
    void ManageHighlightOfCars();
    engine::Vec3 CellPosition(const Point& p, const Matrix& block, float height);
    engine::Routine PoolCleaner();

    // Scrolling and relay.
    void SetTriggerPosition();
    void SwitchMatrix(Matrix& block, const Matrix& previousMatrix);
    void UpdateMatrix1();
    void UpdateMatrix2();
    void RefillBlock(Matrix& block, engine::BoxCollider& volume);
    engine::Routine SlowlyStopCarsRoutine(float delay);
    engine::Routine SlowAccelerationRoutine(float speed, float delay);
    engine::Routine CollisionRoutine(float delay);

    // Road objects.
    void GenerateWeapons(Matrix& carMatrix);
    void GeneratePerks(Matrix& carMatrix);
    void GenerateObstacles(Matrix& carMatrix);
    void GeneratePickUps(Matrix& carMatrix, int placed, int budget,
                         const std::vector<engine::TemplateRef>& templates, float probability,
                         const char* notFound);
    void RoadObjectTriggerHandler(RoadObject* roadObject, engine::BoxCollider* other);
    // Takes the Ref by value because the routine resumes later and needs its own copy; a reference
    // could outlive its source.
    engine::Routine DelayedDestroy(engine::Ref<RoadObject> roadObject);

    float poolCheckWait = 60.0f;  // game seconds
    int obstaclesSet = 0;
    int weaponsPicked = 0;
    int perksSet = 0;
    int generatedCarCounter = 0;
    float gridWidth = 0.0f;
    float laneWidth = 0.0f;
    float placeLength = 0.0f;
    float carWidth = 0.0f;
    float carLength = 0.0f;
    float zMatrixOffset = 0.0f;
    // Static so that CurrentSpeed() works without an instance, which also means that two
    // generators would overwrite each other's value.
    static inline float currentSpeed = 0.0f;
    // The speed last asked of StartMoveCars. CollisionRoutine returns to it after having driven
    // currentSpeed below zero.
    float currentSpeed4Level = 0.0f;
    int currentLevel = 0;
    int carNumber4currentLevel = 0;
    int maximumCars = 0;
    // The full carSpeed to go back to after a slow stop. SlowAccelerationRoutine compares the two
    // exactly to see whether a stop is under way.
    float carSpeedCache = 0.0f;
    bool initialized = false;
    std::vector<engine::Ref<NPCCar>> carList;
    std::vector<engine::Ref<NPCCar>> carPool;
    std::vector<engine::Ref<Perk>> perksList;
    std::vector<engine::Ref<Obstacle>> obstacleList;
    Point startPoint{3, 0};
    // Both blocks must exist before either volume raises its event, since UpdateMatrix1 and
    // UpdateMatrix2 dereference the two without a test.
    std::optional<Matrix> carMatrix;
    std::optional<Matrix> carMatrix2;
    engine::Ref<engine::BoxCollider> matrixCollider1;
    engine::Ref<engine::BoxCollider> matrixCollider2;
    engine::Ref<MatrixCollision> matrixCollision1;
    engine::Ref<MatrixCollision> matrixCollision2;
    // Kept so that StartMoveCars can cancel a slow stop, which would otherwise go on lowering the
    // restored carSpeed.
    engine::RoutineHandle slowStop;
};
