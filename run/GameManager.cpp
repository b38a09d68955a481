/*
 * Keeps the score of one run: level, road speed, lives and the continue offer. Start launches the
 * traffic and subscribes to the player's collisions, which OnCollision splits into merges, handled
 * by LevelUp, and crashes, handled by DecreaseLives plus a slow-down routine. Losing the last life
 * sets runLost, which shuts out further collisions until the reward callback in ShowRewardedAd
 * clears it. World time drives the damage cooldown.
 */
#include "run/GameManager.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "engine/Platform.h"
#include "engine/Preferences.h"
#include "engine/World.h"
#include "player/PlayerController.h"
#include "shell/BestLevel.h"
#include "shell/BuildSettings.h"
#include "shell/PauseMenu.h"
#include "traffic/CarsGenerator.h"
#include "traffic/NPCCar.h"

using Global::Log;

namespace {
float Now(const engine::World& world) {
    return static_cast<float>(world.time().time);
}
}  // namespace

void GameManager::AwakeInstance() {
    if (engine::Object* generator = world().Find("CarGenerator")) {
        carsGenerator = generator->Get<CarsGenerator>();
    }
    speed = minimumSpeed;
    // Equal speeds are accepted and give a road whose speed does not change with level.
    if (maximumSpeed < minimumSpeed) {
        throw std::invalid_argument("Set maximum speed bigger then minimum, noob!");
    }
    globalSpeedMultiplier = 1.0f;
}

// Every way out of a map (its end screens, the pause menu, a reload) unloads this manager, so
// the map's own sounds end here and never follow the player into the menus.
void GameManager::OnDestroy() {
    // Only the manager registered as the instance ends the sounds; a surplus one being destroyed
    // must not silence the run in progress.
    if (Instance() != this) {
        return;
    }
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->LeaveRun();
    }
}

void GameManager::Start() {
    if (BuildSettings* ads = BuildSettings::Instance()) {
        // The ad may have loaded before this map started, in which case waiting for the event
        // could miss it; otherwise the event turns the button on later.
        if (ads->RewardedAdLoadedFlag()) {
            ActivateContinueButton();
        } else {
            ads->rewardedAdLoaded.Subscribe<&GameManager::ActivateContinueButton>(this);
        }
    }
    if (playerController) {
        playerController->OnCarCollision.Subscribe<&GameManager::OnCollision>(this);
    }
    if (carsGenerator) {
        carsGenerator->GenerateLevel(currentLevel, carFlowDensity, minimumSpeed);
    }
    lives = 3;
    if (gameOverScreen) {
        gameOverScreen->SetActive(false);
    }
    // The victory screen and StopTime leave the time scale at 0, so a new run sets it back itself.
    world().time().timeScale = 1.0f;
    // Counts as a hit at the start, so crashes cost no life during the first damageCooldown
    // seconds. With a cooldown of 2, a crash 1.5 seconds in is free.
    lastDamageTime = Now(world());
    currentGameState = GameState::On;
}

void GameManager::Update() {
    if (world().input().GetKeyDown(engine::Key::N)) {
        StartRoutine(MissionAccomplished());
    }
}

void GameManager::OnCollision(int flag) {
    // The last life is gone: nothing the car meets before the defeat screen changes the run.
    if (runLost) {
        return;
    }
    if (flag == static_cast<int>(CollisionCode::SameLevel)) {
        LevelUp();
        return;
    }
    // May take no life because of the cooldown, but the slow-down and the control freeze below
    // follow every crash that gets here.
    DecreaseLives();
    const bool front = flag == static_cast<int>(CollisionCode::Front);
    StartRoutine(front ? SlowDownOnFrontCollision(2.0f) : SlowDownOnSideCollision(2.0f));
    if (playerController) {
        // With freezeTime at 2, a front crash freezes control for about 0.67 seconds and a side
        // crash for 0.5.
        playerController->FreezeControl(front ? freezeTime / 3.0f : freezeTime * 0.25f);
    }
}

void GameManager::DecreaseLives() {
    const float now = Now(world());
    // A hit exactly at the end of the cooldown is still ignored. Ignored hits do not move
    // lastDamageTime, so repeated contact cannot prolong the protection.
    if (now - lastDamageTime <= damageCooldown) {
        return;
    }
    lastDamageTime = now;
    lives -= 1;
    if (playerController) {
        playerController->ShowSafeAura();
    }
    if (lives == 0 && !isTestMode) {
        // Set before the routine starts, because GameOver waits two seconds before it raises
        // _isGameOver and collisions must stop counting at once.
        runLost = true;
        StartRoutine(GameOver(true));
    }
    FillLivesImage();
}

void GameManager::FillLivesImage() {
    if (livesImage) {
        // Test mode counts lives below zero; the bar stays empty.
        livesImage->fillAmount = std::clamp(static_cast<float>(lives) / 3.0f, 0.0f, 1.0f);
    }
}

void GameManager::IncreaseLives() {
    // Caps the lives at 3. The bar and the player's destruction effects are refreshed even when
    // nothing was added.
    if (lives <= 2) {
        lives += 1;
    }
    FillLivesImage();
    if (playerController) {
        playerController->ManageDestructions();
    }
}

void GameManager::LevelUp() {
    currentLevel += 1;
    // Must come before ChangePlayerModel, which picks the new template by playerLevel.
    playerLevel = static_cast<CarLevel>(currentLevel);
    BestLevel::Record(world().preferences(), world().activeSceneBuildIndex(), currentLevel);
    ChangePlayerModel();
    if (playerController) {
        playerController->Upgrade();
    }
    IncreaseLives();
    UpdateLevel();
    if (playerLevel == CarLevel::_2048) {
        StartRoutine(MissionAccomplished());
    }
}

void GameManager::UpdateLevel() {
    if (carsGenerator) {
        carsGenerator->LevelUp(currentLevel, carFlowDensity, SpeedByLevel(currentLevel));
    }
}

// Interpolates linearly between the two speeds and also stores the result in speed, so a call
// changes state. With speeds 5 and 15 and maxLevel 10, level 3 gives 5 + 10 * 3 / 10 = 8. The
// level is not clamped: above maxLevel the result passes maximumSpeed.
float GameManager::SpeedByLevel(int level) {
    speed = minimumSpeed + (maximumSpeed - minimumSpeed) * static_cast<float>(level) /
                               static_cast<float>(maxLevel);
    Log::MyFuchsiaLog(
        fmt::format("Level upgrade || CurrentLevel: {0} || Current Speed: {1}", level, speed));
    return speed;
}

engine::Object* GameManager::BuildPlayerModel() {
    if (!playerController) {
        return nullptr;
    }
    const engine::TemplateRef prototype = CarsGenerator::TemplateByLevel(playerLevel);
    if (!prototype) {
        return nullptr;
    }
    engine::Object& car = playerController->object();
    engine::Object* model = world().Instantiate(*prototype, &car);
    // The prototype is shared with the traffic, so the copy loses its NPCCar behaviour before it
    // serves as the player's body.
    if (NPCCar* traffic = model->Get<NPCCar>()) {
        world().Destroy(traffic);
    }
    // The player's own volume handles contacts; the model's would only meet the traffic twice.
    if (auto* volume = model->Get<engine::BoxCollider>()) {
        volume->SetEnabled(false);
    }
    model->SetLocalPosition(engine::Vec3(0.0f));
    model->SetLocalRotation(engine::IdentityRotation());
    // ChangePlayerModel finds the model to replace by this name.
    model->SetName("PlayerCar");
    return model;
}

void GameManager::ChangePlayerModel() {
    if (!playerController) {
        return;
    }
    if (engine::Object* old = playerController->object().Find("PlayerCar")) {
        world().Destroy(old);
    }
    if (engine::Object* model = BuildPlayerModel()) {
        model->SetAsFirstSibling();
    }
}

// Adds a model without removing an existing one, unlike ChangePlayerModel, so it suits a player
// that has none yet.
void GameManager::SetBaseModel() {
    BuildPlayerModel();
}

void GameManager::ActivateContinueButton() {
    // firstContinued stays true until the button has been offered once; after that, further
    // ad-loaded events cannot bring it back in the same run.
    if (!firstContinued) {
        return;
    }
    if (continueButton) {
        continueButton->SetActive(true);
    }
    continueButtonActive = true;
    firstContinued = false;
}

void GameManager::DeActivateContinueButton() {
    if (continueButton) {
        continueButton->SetActive(false);
    }
    continueButtonActive = false;
}

void GameManager::ShowRewardedAd() {
    BuildSettings* ads = BuildSettings::Instance();
    if (!ads) {
        return;
    }
    engine::Ref<GameManager> self(this);
    ads->ShowRewardedAd([self] {
        GameManager* gm = self.get();
        if (!gm) {
            return;  // the map was left while the advertisement ran
        }
        gm->DeActivateContinueButton();
        gm->runLost = false;
        // After a defeat this takes lives from 0 to 1, so the next counted crash ends the run
        // again unless a merge adds a life first.
        gm->IncreaseLives();
        // A player who paused while the ad ran takes the continue up on Resume.
        if (auto* pause = gm->world().FindObjectOfType<PauseMenu>()) {
            pause->SetRunTimeScale(1.0f);
        } else {
            gm->world().time().timeScale = 1.0f;
        }
        gm->_isGameOver = false;
        if (gm->carsGenerator) {
            // GameOver stopped the traffic and set speed to 0, so the speed is worked out afresh
            // from the current level.
            gm->carsGenerator->StartMoveCars(gm->SpeedByLevel(gm->currentLevel), true);
        }
        if (gm->gameOverScreen) {
            if (auto* image = gm->gameOverScreen->Get<engine::Image>()) {
                image->color.a = 0.0f;
            }
            gm->gameOverScreen->SetActive(false);
        }
        gm->currentGameState = GameState::On;
        // A fair start: the cooldown and its aura run from the moment the run goes on, so the
        // cars still round the car cannot end it again at once.
        gm->lastDamageTime = Now(gm->world());
        if (gm->playerController) {
            gm->playerController->ResumeAfterContinue();
        }
    });
}

void GameManager::RestartMap() {
    engine::World* world = &this->world();
    // Captures the world and the loading screen, not this, so the reload does not read the manager
    // whenever the ad service calls it.
    std::function<void()> reload = [world, loading = loadingScreen] {
        if (loading) {
            loading->SetActive(true);
        }
        world->LoadScene(world->activeSceneBuildIndex());
    };
    if (BuildSettings* ads = BuildSettings::Instance()) {
        ads->ShowIntAd(std::move(reload));
    } else {
        reload();
    }
}

void GameManager::StartNextMap() {
    // Relies on a following scene in the build list; on the last one
    // FinalStateOfMissonAccomplished shows gamePassedScreen in place of missionAccomplishedScreen.
    world().LoadScene(world().activeSceneBuildIndex() + 1);
}

void GameManager::OpenMainMenu() {
    world().LoadScene(0);
}

void GameManager::OpenAppstoreLink() {
    engine::Platform::OpenLink(appStoreLink);
}

void GameManager::StartTime() {
    world().time().timeScale = 1.0f;
}

void GameManager::StopTime() {
    world().time().timeScale = 0.0f;
}
