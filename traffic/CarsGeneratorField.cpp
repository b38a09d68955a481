// Scrolling of the field towards the player and the relay of the two grid blocks.
#include "audio/SoundManager.h"
#include "engine/World.h"
#include "traffic/CarsGenerator.h"
#include "traffic/MatrixCollision.h"
#include "traffic/NPCCar.h"
#include "traffic/Obstacle.h"
#include "traffic/Perk.h"

namespace {

void MoveToZ(engine::Object& object, float z) {
    engine::Vec3 p = object.position();
    p.z = z;
    object.SetPosition(p);
}

}  // namespace

void CarsGenerator::Update() {
    MoveField(currentSpeed);
}

// Lays the two volumes end to end with the relay behind them. With a block length of 60 the
// centres are at 30 and 90, so the boxes cover 0 to 60 and 60 to 120, and the relay sits at -60.
// The grid measures must be set before this call, which reads them.
void CarsGenerator::SetTriggerPosition() {
    const float L = zMatrixOffset;
    auto setUp = [&](const char* name, float z, engine::Ref<engine::BoxCollider>& collider,
                     engine::Ref<MatrixCollision>& collision, auto refill) {
        engine::Object* volume = object().Find(name);
        if (!volume) {
            return;
        }
        collider = volume->Get<engine::BoxCollider>();
        if (collider) {
            collider->SetSize({gridWidth, spawnHeight, L});
        }
        collision = volume->Get<MatrixCollision>();
        if (collision) {
            // The handler travels as a type because Subscribe takes the member function as a
            // template argument, and an ordinary function parameter is not a constant expression.
            collision->matrixCollision.Subscribe<decltype(refill)::value>(this);
        }
        MoveToZ(*volume, z);
    };
    setUp("Matrix1Collider", L * 0.5f, matrixCollider1, matrixCollision1,
          std::integral_constant<void (CarsGenerator::*)(), &CarsGenerator::UpdateMatrix1>{});
    setUp("Matrix2Collider", L * 1.5f, matrixCollider2, matrixCollision2,
          std::integral_constant<void (CarsGenerator::*)(), &CarsGenerator::UpdateMatrix2>{});
    if (engine::Object* relay = world().Find("CarMatrixTrigger")) {
        MoveToZ(*relay, -L);
    }
}

// Scrolls the field at two speeds. With a multiplier of 1, speed 50 and carSpeed 20, obstacles
// come at 50 as fixed parts of the road, while cars, pick-ups and block volumes come at 30. The
// volumes must share the cars' speed, or a block would be refilled out of step with its cars.
void CarsGenerator::MoveField(float speed) {
    currentSpeed = speed;
    const float m = SpeedMultiplier();
    // Worked out once: the moves below never change the speeds.
    const float road = m * speed;
    const float traffic = m * speed - carSpeed;
    const float wheels = carSpeed * 200.0f;
    const float dt = world().time().deltaTime;
    const float step = traffic * dt, turn = wheels * dt;
    // Nothing called in these loops may add to or erase from the list being walked, as that would
    // invalidate its iterators.
    for (const auto& car : carList) {
        if (NPCCar* c = car.get()) {
            c->Scroll(step, turn);
        }
    }
    for (const auto& perk : perksList) {
        if (Perk* p = perk.get()) {
            p->MoveForward(traffic);
            p->Animate();
        }
    }
    for (const auto& obstacle : obstacleList) {
        if (Obstacle* o = obstacle.get()) {
            o->MoveForward(road);
        }
    }
    if (matrixCollision1) {
        matrixCollision1->MoveForward(traffic);
    }
    if (matrixCollision2) {
        matrixCollision2->MoveForward(traffic);
    }
}

// currentSpeed takes the new value at once; with slowly set, the ramp then puts it back to
// carSpeed and climbs from there. On zero, the cars' own speed still winds down over four seconds.
void CarsGenerator::StartMoveCars(float speed, bool slowly) {
    if (speed != 0.0f) {
        carSpeed = carSpeedCache;
        if (slowStop) {
            StopRoutine(slowStop);
        }
    } else {
        slowStop = StartRoutine(SlowlyStopCarsRoutine(4.0f));
    }
    currentSpeed = speed;
    currentSpeed4Level = speed;
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->PlayBGSound(BGSound::bg_sound_8_motor);
    }
    if (slowly) {
        StartRoutine(SlowAccelerationRoutine(speed, 6.0f));
    }
}

engine::Routine CarsGenerator::SlowlyStopCarsRoutine(float delay) {
    const float d = carSpeed / 30.0f;
    for (int i = 0; i < 30; ++i) {
        co_await engine::seconds(delay / 30.0f);
        carSpeed -= d;
    }
}

engine::Routine CarsGenerator::SlowAccelerationRoutine(float speed, float delay) {
    const float step = (speed - carSpeed) / 30.0f;
    const float wait = delay / 30.0f;
    currentSpeed = carSpeed;
    for (int i = 0; i < 30; ++i) {
        // While a slow stop is under way the ramp only spends its iterations. One wait in the
        // loop, not one in each branch: clang 14's coroutine splitting crashes on the latter.
        const bool ramping = carSpeed == carSpeedCache;
        co_await (ramping ? engine::seconds(wait) : engine::nextFrame());
        if (ramping) {
            currentSpeed += step;
        }
    }
}

void CarsGenerator::CarCollision(float collisionTime) {
    StartRoutine(CollisionRoutine(collisionTime));
}

// A delay of 2 gives one second at -3 and one at -1.5. The level speed is read only after both
// waits, so a StartMoveCars call made in between decides what the collision ends in.
engine::Routine CarsGenerator::CollisionRoutine(float delay) {
    MoveField(-3.0f);
    co_await engine::seconds(delay * 0.5f);
    MoveField(currentSpeed * 0.5f);
    co_await engine::seconds(delay * 0.5f);
    StartMoveCars(currentSpeed4Level, false);
}

void CarsGenerator::SwitchMatrix(Matrix& block, const Matrix& previousMatrix) {
    block.UpdateMatrix(zMatrixOffset, previousMatrix.EndPoint());
}

void CarsGenerator::UpdateMatrix1() {
    SwitchMatrix(*carMatrix, *carMatrix2);
    RefillBlock(*carMatrix, *matrixCollider1);
}

void CarsGenerator::UpdateMatrix2() {
    SwitchMatrix(*carMatrix2, *carMatrix);
    RefillBlock(*carMatrix2, *matrixCollider2);
}

void CarsGenerator::RefillBlock(Matrix& block, engine::BoxCollider& volume) {
    // The block's volume moves on even when a refill fails part-way, or the relay would stop.
    struct MoveOnExit {
        engine::Object& volume;
        // With a block length of 60 this is 90. When the volume's centre is at -30, its near edge
        // is at the relay's -60 and the other volume covers 0 to 60, so 90 puts it directly behind
        // that one.
        float z;
        ~MoveOnExit() { MoveToZ(volume, z); }
    } moveOn{volume.object(), zMatrixOffset * 1.5f};
    // Pick-ups go first because they take occupied cells, and at this point only the new path is
    // occupied. GenerateObstacles marks more cells, so running it earlier would let pick-ups land
    // in an obstacle's lane.
    GenerateWeapons(block);
    GeneratePerks(block);
    GenerateObstacles(block);
    GenerateCars(carNumber4currentLevel, block);
    ManageHighlightOfCars();
}
