#include <gtest/gtest.h>

#include "engine/Ref.h"
#include "player/MapHarness.h"
#include "shell/BuildSettings.h"
#include "shell/PauseMenu.h"

using namespace map_test;

namespace {

constexpr const char* kDefeatScreen = "Canvas/GameOverScreen";
constexpr const char* kContinueButton = "Canvas/GameOverScreen/ContinueButton";
constexpr int kAdFrames = 10 * 60;  // far more than any local ad takes to load or to show

// Lost, with the defeat screen up and its fade over.
void LoseAndWaitForTheDefeatScreen(Map& map) {
    map.LoseAllLives();
    map.Seconds(2.1f);
    ASSERT_TRUE(map.Shown(kDefeatScreen));
    map.Seconds(3.2f);
}

engine::Button& ButtonAt(const Map& map, const char* path) {
    return *map.FindAny(path)->Get<engine::Button>();
}

// Watches the continue offer through a rewarded ad: true once the reward's callback has run.
bool ContinueThroughTheAd(Map& map) {
    map.Tap(ButtonAt(map, kContinueButton));
    if (!map.Find(engine::LocalAdNetwork::kPlaceholderPath)) {
        ADD_FAILURE() << "no advertisement on the screen";
        return false;
    }
    if (!map.FramesUntil([&] { return map.console.Contains(" RewardedAds.OnEarnReward"); },
                         kAdFrames)) {
        ADD_FAILURE() << "the advertisement never gave its reward";
        return false;
    }
    // The callback waits for the next frame of the ad service.
    EXPECT_EQ(map.gm->lives, 0);
    EXPECT_EQ(map.gm->CurrentGameState(), GameState::Pause);
    map.Frames(1);
    return true;
}

}  // namespace

TEST(ContinueRestartTest, ContinueAfterTheRewardLeavesTheRunLostOrTheRoadStopped) {
    Map map;
    LoseAndWaitForTheDefeatScreen(map);
    ASSERT_TRUE(map.Shown(kContinueButton));
    ASSERT_TRUE(ContinueThroughTheAd(map));

    EXPECT_EQ(map.gm->lives, 1);
    EXPECT_EQ(map.gm->CurrentGameState(), GameState::On);
    EXPECT_FALSE(map.gm->IsGameOver());
    EXPECT_FLOAT_EQ(map.world.time().timeScale, 1.0f);
    EXPECT_FALSE(map.Shown(kDefeatScreen));
    EXPECT_FLOAT_EQ(map.FindAny(kDefeatScreen)->Get<engine::Image>()->color.a, 0.0f);
    EXPECT_FALSE(map.Shown(kContinueButton));
    EXPECT_FLOAT_EQ(map.gm->Speed(), map.gm->minimumSpeed);

    // The road comes back gradually, over 6 s, to the level's speed.
    float before = CarsGenerator::CurrentSpeed();
    EXPECT_LT(before, map.gm->minimumSpeed);
    for (int second = 0; second < 5; ++second) {
        map.Seconds(1.0f);
        EXPECT_GT(CarsGenerator::CurrentSpeed(), before);
        before = CarsGenerator::CurrentSpeed();
    }
    map.Seconds(1.5f);
    EXPECT_NEAR(CarsGenerator::CurrentSpeed(), map.gm->minimumSpeed, 1e-3f);
}

TEST(ContinueRestartTest, ContinueOfferedAgainAfterASecondDefeat) {
    Map map;
    LoseAndWaitForTheDefeatScreen(map);
    ASSERT_TRUE(ContinueThroughTheAd(map));
    ASSERT_EQ(map.gm->lives, 1);

    map.PastCooldown();
    map.Crash(kAhead);
    map.Seconds(2.1f);
    ASSERT_TRUE(map.Shown(kDefeatScreen));
    // A new rewarded ad loads after the first one closed; the offer stays used up.
    map.Seconds(3.0f);
    EXPECT_EQ(map.console.Count("Rewarded Ad loaded"), 2);
    EXPECT_FALSE(map.Shown(kContinueButton));
}

TEST(ContinueRestartTest, RestartReloadsBeforeTheInterstitialClosesOrNeverShowsTheLoadingScreen) {
    Map map;
    LoseAndWaitForTheDefeatScreen(map);
    ASSERT_TRUE(map.console.Contains("Int Ad loaded"));
    bool loadingShown = false;
    map.world.SetRenderer(
        [&](engine::World& w) { loadingShown |= w.Find("Canvas/LoadingScreen") != nullptr; });
    const engine::Ref<GameManager> run(map.gm);

    map.Tap(ButtonAt(map, "Canvas/GameOverScreen/RestartButton"));
    EXPECT_TRUE(map.Find(engine::LocalAdNetwork::kPlaceholderPath));
    ASSERT_TRUE(
        map.FramesUntil([&] { return map.console.Contains("Int event received"); }, kAdFrames));
    EXPECT_TRUE(run) << "the map reloaded before the advertisement closed";
    EXPECT_FALSE(loadingShown);

    map.Frames(1);
    EXPECT_FALSE(run) << "the map did not reload on the frame after the advertisement closed";
    EXPECT_TRUE(loadingShown);
    EXPECT_EQ(map.world.activeSceneBuildIndex(), kMapBuildIndex);
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(GameManager::Instance()->lives, 3);
    EXPECT_FALSE(map.Shown(kDefeatScreen));
}

TEST(ContinueRestartTest, RestartWithoutAnInterstitialNeverReloadsOrWaitsLonger) {
    Map map({.adsFail = true});
    LoseAndWaitForTheDefeatScreen(map);
    EXPECT_FALSE(map.Shown(kContinueButton));
    bool loadingShown = false;
    map.world.SetRenderer(
        [&](engine::World& w) { loadingShown |= w.Find("Canvas/LoadingScreen") != nullptr; });
    const engine::Ref<GameManager> run(map.gm);

    map.Tap(ButtonAt(map, "Canvas/GameOverScreen/RestartButton"));
    EXPECT_TRUE(map.console.Contains(" Interstitial AD is not loaded !!!"));
    EXPECT_FALSE(map.Find(engine::LocalAdNetwork::kPlaceholderPath));
    EXPECT_TRUE(run);

    map.Frames(1);
    EXPECT_FALSE(run) << "the map did not reload one frame after the restart";
    EXPECT_TRUE(loadingShown);
    EXPECT_EQ(map.world.activeSceneBuildIndex(), kMapBuildIndex);
}

// Every map's run manager listens for the rewarded ad to load; the service outlives the maps,
// and a reloaded map must not leave its old manager's listener behind.
TEST(ContinueRestartTest, ReloadedMapsLeaveOneListenerOnTheRewardedAd) {
    Map map({.adsFail = true});
    map.Frames(1);
    ASSERT_NE(BuildSettings::Instance(), nullptr);
    for (int reload = 0; reload < 100; ++reload) {
        map.world.LoadSceneNow(kMapBuildIndex);
        map.Frames(1);
    }
    EXPECT_EQ(BuildSettings::Instance()->rewardedAdLoaded.size(), 1u);
    EXPECT_EQ(BuildSettings::Instance()->rewardedAdLoaded.storedHandlers(), 1u)
        << "the reloaded maps' dead handlers pile up in the list";
}

// The last counted hit lies further back than the cooldown once the run continues, so the very
// first hit afterwards costs the life the continue gave.
TEST(ContinueRestartTest, FirstHitAfterAContinueCostsALife) {
    Map map;
    LoseAndWaitForTheDefeatScreen(map);
    ASSERT_TRUE(ContinueThroughTheAd(map));
    ASSERT_EQ(map.gm->lives, 1);
    map.Crash(kAhead);
    EXPECT_EQ(map.gm->lives, 0);
}

// Pressed while no rewarded ad is ready, the continue button does nothing: the run stays lost
// and the offer stays up.
TEST(ContinueRestartTest, ContinueWithNoRewardedAdReadyDoesNothing) {
    Map map;
    LoseAndWaitForTheDefeatScreen(map);
    ASSERT_TRUE(map.Shown(kContinueButton));
    // A fresh ad that has not loaded stands for one used up or still loading.
    BuildSettings::Instance()->rewardedAd =
        engine::AdNetwork::Current().CreateRewardedAd("ca-app-pub-3940256099942544/5224354917");
    map.Tap(ButtonAt(map, kContinueButton));
    map.Seconds(2.0f);
    EXPECT_FALSE(map.Find(engine::LocalAdNetwork::kPlaceholderPath));
    EXPECT_EQ(map.gm->lives, 0);
    EXPECT_EQ(map.gm->CurrentGameState(), GameState::Pause);
    EXPECT_TRUE(map.Shown(kDefeatScreen));
    EXPECT_TRUE(map.Shown(kContinueButton));
}

// A player called away while the ad runs comes back to a paused run: the reward's continue
// waits under the pause screen, and the road runs again only on Resume.
TEST(ContinueRestartTest, PauseDuringTheRewardedAdHoldsTheContinueUntilResume) {
    Map map;
    LoseAndWaitForTheDefeatScreen(map);
    map.Tap(ButtonAt(map, kContinueButton));
    ASSERT_TRUE(map.Find(engine::LocalAdNetwork::kPlaceholderPath));
    PauseMenu& pause = *map.Find("PauseMenu")->Get<PauseMenu>();
    map.world.input().SetFocused(false);
    map.Frames(1);
    map.world.input().SetFocused(true);
    ASSERT_TRUE(pause.paused());
    ASSERT_TRUE(map.FramesUntil([&] { return map.console.Contains(" RewardedAds.OnEarnReward"); },
                                kAdFrames));
    map.Frames(2);
    EXPECT_EQ(map.gm->lives, 1);
    EXPECT_TRUE(pause.paused());
    EXPECT_TRUE(map.Shown("Canvas/PauseScreen"));
    EXPECT_EQ(map.world.time().timeScale, 0.0f);
    const double frozen = map.world.time().time;
    map.Seconds(2.0f);
    EXPECT_EQ(map.world.time().time, frozen) << "the road ran under the pause screen";

    pause.Resume();
    EXPECT_EQ(map.world.time().timeScale, 1.0f);
    EXPECT_EQ(map.gm->CurrentGameState(), GameState::On);
    EXPECT_FALSE(map.Shown(kDefeatScreen));
}
