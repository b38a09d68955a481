// Weapon boxes, perks and obstacles on each block, and their removal once consumed.
#include <algorithm>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "traffic/CarsGenerator.h"
#include "traffic/Obstacle.h"
#include "traffic/Perk.h"
#include "traffic/WeaponBox.h"
#include "weapons/Projectile.h"

using Global::Log;

void CarsGenerator::GenerateWeapons(Matrix& block) {
    GeneratePickUps(block, weaponsPicked, weaponCount, weaponBoxes, weaponProbability,
                    "Can not find the place for weapon");
}

void CarsGenerator::GeneratePerks(Matrix& block) {
    GeneratePickUps(block, perksSet, perksCount, perks, perkProbability,
                    "Can not find the place for perk");
}

// Gives each template its own draw, so a template listed twice has two chances. The probability is
// a percentage: Range leaves out its upper bound, r runs from 0 to 100, and 25 passes for 0 to 24.
// The budget is tested once, before the loop.
void CarsGenerator::GeneratePickUps(Matrix& block, int placed, int budget,
                                    const std::vector<engine::TemplateRef>& templates,
                                    float probability, const char* notFound) {
    if (placed >= budget) {
        return;
    }
    for (const engine::TemplateRef prototype : templates) {
        const int r = engine::Random::Range(0, 101);
        if (!(probability > static_cast<float>(r))) {
            continue;
        }
        // GetOccupiedPoint remembers the cells it hands out, so weapon boxes and perks laid on the
        // same block never share one.
        const std::optional<Point> p = block.GetOccupiedPoint();
        if (!p) {
            Log::MyMagentaLog(notFound);
            continue;
        }
        const engine::Vec3 position = CellPosition(*p, block, spawnHeight);
        // A null template is skipped only here, after its draw and its cell have been spent.
        if (!prototype) {
            continue;
        }
        engine::Object* instance =
            world().Instantiate(*prototype, position, engine::IdentityRotation());
        // Weapon boxes are handled as Perk too, so both kinds share one list and one handler. An
        // instance without a Perk stays in the world, but MoveField does not scroll it.
        if (Perk* perk = instance->Get<Perk>()) {
            perksList.emplace_back(perk);
            perk->onContact.Subscribe<&CarsGenerator::RoadObjectTriggerHandler>(this);
        }
    }
}

void CarsGenerator::GenerateObstacles(Matrix& block) {
    if (obstaclesSet >= obstacleCount) {
        return;
    }
    for (const engine::TemplateRef prototype : obstacles) {
        const int r = engine::Random::Range(0, 101);
        if (!(r < obstacleProbability)) {
            continue;
        }
        const std::optional<Point> p = block.GetFreePointForObstacle();
        if (!p) {
            // Obstacles have no message of their own.
            Log::MyMagentaLog("Can not find the place for perk");
            continue;
        }
        const engine::Vec3 position = CellPosition(*p, block, 0.0f);
        if (!prototype) {
            continue;
        }
        engine::Object* instance =
            world().Instantiate(*prototype, position, engine::IdentityRotation());
        if (Obstacle* obstacle = instance->Get<Obstacle>()) {
            obstacleList.emplace_back(obstacle);
            obstacle->onContact.Subscribe<&CarsGenerator::RoadObjectTriggerHandler>(this);
        }
    }
}

// Sorts a contact by the object's type. A perk or weapon box is consumed by any contact, even with
// a null other. An obstacle goes only when other carries a Projectile or the CarTrigger tag; any
// other contact leaves it in place and still counted.
void CarsGenerator::RoadObjectTriggerHandler(RoadObject* roadObject, engine::BoxCollider* other) {
    if (!roadObject) {
        return;
    }
    if (auto* perk = dynamic_cast<Perk*>(roadObject)) {
        // Taken off the list before the delayed destroy, so MoveField no longer moves it during
        // the wait.
        engine::EraseRef(perksList, perk);
        if (dynamic_cast<WeaponBox*>(perk)) {
            weaponCount -= 1;
        } else {
            perksCount -= 1;
        }
        StartRoutine(DelayedDestroy(roadObject));
        return;
    }
    auto* obstacle = dynamic_cast<Obstacle*>(roadObject);
    if (!obstacle) {
        return;
    }
    const bool hit = other && other->object().Get<Projectile>();
    const bool crossed = other && other->object().CompareTag("CarTrigger");
    if (!hit && !crossed) {
        return;
    }
    // Only a projectile sets off the explosion sound; a CarTrigger contact removes the obstacle
    // without it.
    if (hit) {
        if (SoundManager* sound = SoundManager::Instance()) {
            sound->PlaySound(Sound::sound_4_mixkit_explosion_and_glass_debris_1701);
        }
    }
    obstacleCount -= 1;
    engine::EraseRef(obstacleList, obstacle);
    StartRoutine(DelayedDestroy(roadObject));
}

// The short wait lets the onContact call that led here return before its object is destroyed. The
// object may disappear in the meantime, hence the test after the wait. Unsubscribing has to come
// before Destroy, while the object still exists.
engine::Routine CarsGenerator::DelayedDestroy(engine::Ref<RoadObject> roadObject) {
    co_await engine::seconds(0.01f);
    if (!roadObject) {
        co_return;
    }
    roadObject->onContact.Unsubscribe<&CarsGenerator::RoadObjectTriggerHandler>(this);
    world().Destroy(&roadObject->object());
}
