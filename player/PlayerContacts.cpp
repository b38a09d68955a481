// What a contact does to the player's car: merges, crashes, and the road objects' effects.
#include <algorithm>
#include <cmath>

#include "audio/SoundManager.h"
#include "engine/World.h"
#include "player/PlayerController.h"
#include "player/UIInputController.h"
#include "run/GameManager.h"
#include "traffic/NPCCar.h"
#include "traffic/OilObstacle.h"
#include "traffic/SimpleObstacle.h"
#include "traffic/SlowTimePerk.h"
#include "traffic/SpikeObstacle.h"
#include "traffic/WeaponBox.h"

namespace {

// Silent when there is no sound manager.
void Play(Sound sound) {
    if (SoundManager* manager = SoundManager::Instance()) {
        manager->PlaySound(sound);
    }
}

}  // namespace

// Sorts a contact. While interactable, cars and borders are handled first: a car of the player's
// own level merges, one on the crashed list passes through, another crashes, and a border does
// nothing. Otherwise road objects go to their own handler, and what remains, such as a car met
// while not interactable, is handled as a side hit.
void PlayerController::OnTriggerEnter(engine::BoxCollider& other) {
    NPCCar* car = other.object().Get<NPCCar>();
    if (interactable && (car || other.object().CompareTag("Border"))) {
        // With no listener to the collision, or once the run is lost, even a car is ignored,
        // merges included.
        if (OnCarCollision.empty() || !car || (gameManager && gameManager->RunLost())) {
            return;
        }
        if (gameManager && car->carLevel == gameManager->playerLevel) {
            OnUpgradeAnimation();
            OnCarCollision.Raise(static_cast<int>(CollisionCode::SameLevel));
            car->offTheRoad.Raise(car);
            // The run's level-up has played the chime already; a second would double it.
            SetWheels();
            CelebrateMerge();
            return;
        }
        // Asked after the merge test, so a car hit earlier can still merge if the levels have come
        // to match.
        if (LetThrough(other.object())) {
            return;
        }
        car->AnimateCollision();
        const engine::Vec3 o = other.object().position();
        const engine::Vec3 p = object().position();
        CollisionHandler(&other, o.x - p.x, o.z - p.z);
        return;
    }
    if (auto* roadObject = other.object().Get<RoadObject>()) {
        RoadObjectInflenceHandler(roadObject, other);
        return;
    }
    // A zero depth can never exceed the sideways distance, so this takes the side branch.
    CollisionHandler(&other, other.object().position().x - object().position().x, 0.0f);
    FaceCentralTarget();
}

bool PlayerController::LetThrough(const engine::Object& other) {
    return std::any_of(crashedInto.begin(), crashedInto.end(),
                       [&](const Crashed& c) { return c.object.get() == &other; });
}

// Once well behind the car, or off the road into the pool, it is traffic like any other again.
void PlayerController::ForgetPassedRecoil() {
    constexpr double kReturnSeconds = 8.0;
    constexpr float kBehind = 4.0f;
    const double now = world().time().time;
    const float z = object().position().z;
    // The null test comes first because the ones after it dereference the object. With the car at
    // z 100, an object at 95 is dropped at once, one at 97 only when inactive or after eight
    // seconds.
    std::erase_if(crashedInto, [&](const Crashed& c) {
        return !c.object || !c.object->activeInHierarchy() ||
               c.object->position().z < z - kBehind || now - c.at > kReturnSeconds;
    });
}

void PlayerController::FaceCentralTarget() {
    if (!centralTarget) {
        return;
    }
    const engine::Vec3 toward = centralTarget->position() - object().position();
    // Normalizing a zero vector gives NaN, which would spoil the rotation.
    if (glm::length(toward) > 1e-6f) {
        object().SetRotation(glm::quatLookAtLH(glm::normalize(toward), engine::Vec3(0, 1, 0)));
    }
}

// The deltas run from the car to what it hit. The code is chosen from them, the object is
// remembered for LetThrough, listeners are told, and sound, animation and damage follow. Nothing
// happens during a pause.
void PlayerController::CollisionHandler(engine::BoxCollider* other, float deltaX, float deltaZ) {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->CurrentGameState() == GameState::Pause) {
        return;
    }
    bool report = true;
    CollisionCode code = CollisionCode::Front;
    // Front needs the object farther ahead than aside: x 1, z 3 is a front hit, while x -1.5, z 1
    // is a left one. Equal distances count as a side.
    if (!(deltaZ > std::abs(deltaX))) {
        const engine::Vec3 at = other ? other->object().position() : object().position();
        StartRoutine(SideCollisionRoutine(at, 2.0f));
        if (deltaX > 0) {
            code = CollisionCode::SideRight;
        } else if (deltaX < 0) {
            code = CollisionCode::SideLeft;
        } else {
            report = false;  // dead centre behind or beside: no side to blame
        }
    }
    // Remembered before the listeners run, so LetThrough already knows the object while they do.
    if (other) {
        crashedInto.push_back({&other->object(), world().time().time});
    }
    if (report) {
        OnCarCollision.Raise(static_cast<int>(code));
    }
    Play(Sound::sound_7_crash_18368_1464638002);
    OnCollisionAnimation();
    // Comes last, so a life taken by a listener above already shows.
    ManageDestructions();
}

// A kind of road object not named here has no effect. Only the simple obstacle uses the crash path
// and its let-through list.
void PlayerController::RoadObjectInflenceHandler(RoadObject* roadObject,
                                                 engine::BoxCollider& other) {
    if (!roadObject) {
        return;
    }
    if (dynamic_cast<SimpleObstacle*>(roadObject)) {
        if (LetThrough(other.object())) {
            return;
        }
        const engine::Vec3 o = roadObject->object().position();
        const engine::Vec3 p = object().position();
        CollisionHandler(&other, o.x - p.x, o.z - p.z);
    } else if (dynamic_cast<OilObstacle*>(roadObject)) {
        StartRoutine(Skidding(3.0f));
    } else if (dynamic_cast<SpikeObstacle*>(roadObject)) {
        StartRoutine(SpikeCollision(other.object().position().x));
    } else if (auto* box = dynamic_cast<WeaponBox*>(roadObject)) {
        EquipWeapon(*box);
    } else if (auto* slow = dynamic_cast<SlowTimePerk*>(roadObject)) {
        AnnouncePickUp("Slow time", {0.18f, 0.72f, 0.85f, 1.0f});
        StartRoutine(FreezeTimeRoutine(slow->Duration()));
    }
}

void PlayerController::EquipWeapon(WeaponBox& weaponBox) {
    const engine::TemplateRef prototype = weaponBox.WeaponObject();
    if (!prototype) {
        return;
    }
    // Without a socket the weapon appears at the car's own position.
    engine::Object* socket = weaponSocket ? weaponSocket.get() : &object();
    currentWeapon =
        world().Instantiate(*prototype, socket->position(), socket->rotation(), &object());
    AnnouncePickUp("Rockets", {0.95f, 0.45f, 0.25f, 1.0f});
    if (uICamera) {
        if (auto* fire = uICamera->Get<UIInputController>()) {
            fire->ActivateFireButton();
        }
    }
    Play(Sound::sound_11_equipWeapon);
}

void PlayerController::OnUpgradeAnimation() {
    if (tweenAnimator) {
        tweenAnimator->Restart("upgrade");
    }
}

void PlayerController::OnCollisionAnimation() {
    if (tweenAnimator) {
        tweenAnimator->Restart("crash");
    }
    FeelCrash();
}

// The chime climbs a semitone with every level, so the merge that reaches 2048 rings highest.
void PlayerController::Upgrade() {
    SetWheels();
    SoundManager* manager = SoundManager::Instance();
    if (!manager) {
        return;
    }
    const GameManager* gm = GameManager::Instance();
    const int level = gm ? std::max(0, gm->CurrentLevel() - 1) : 0;
    // Level 1 gives 0 and the plain pitch, level 4 gives 3 and a ratio of about 1.19, and level 13
    // or more gives 12, which doubles it.
    manager->PlaySound(Sound::sound_8_mixkit_unlock_new_item_game_notification_254,
                       std::pow(2.0f, static_cast<float>(std::min(level, 12)) / 12.0f));
}

// The effects follow the lives held at this moment, so the count must change before this call, as
// before Heal.
void PlayerController::Injure() {
    OnCollisionAnimation();
    ManageDestructions();
}

void PlayerController::Heal() {
    ManageDestructions();
}

void PlayerController::ManageDestructions() {
    GameManager* gm = GameManager::Instance();
    if (!gm) {
        return;
    }
    auto show = [](engine::ObjectRef& effect, bool on) {
        if (effect) {
            effect->SetActive(on);
        }
    };
    switch (gm->lives) {
        case 3:
            show(destructionEffect01, false);
            show(destructionEffect02, false);
            show(destructionEffect03, false);
            break;
        case 2:
            show(destructionEffect01, true);
            show(destructionEffect02, false);
            show(destructionEffect03, false);
            break;
        case 1:
            show(destructionEffect02, true);
            show(destructionEffect03, true);
            break;
        // Other counts, such as zero, leave the effects as they were.
        default:
            break;
    }
}
