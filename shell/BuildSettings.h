#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Ads.h"
#include "engine/Event.h"

// The application's advertisement service and the way out of the start screen. It keeps one
// rewarded and one interstitial ad loaded, tells the run when a rewarded ad is ready, shows
// either on request and runs the caller's callback from its own per-frame step once the ad is
// over. Ads come from engine::AdNetwork::Current().
class BuildSettings : public SingletonPersistent<BuildSettings> {
public:
    // Scene values.
    bool testAds = false;
    std::string interstitialID;
    std::string rewardedID;

    std::unique_ptr<engine::InterstitialAd> interstitialAd;
    std::unique_ptr<engine::RewardedAd> rewardedAd;
    std::function<void()> interstitialCallback;
    std::function<void()> rewardedCallback;
    engine::Event<> rewardedAdLoaded;

    bool RewardedAdLoadedFlag() const { return rewardedAdLoadedFlag; }

    void ShowRewardedAd(std::function<void()> callback = nullptr);
    void ShowIntAd(std::function<void()> callback = nullptr);
    void LoadFirstScene();

    void AwakeInstance() override;
    void Update() override;

    // Notices of the rewarded ad.
    void OnAdLoaded();
    void OnAdFailedToLoad(const engine::AdError& error);
    void OnAdOpening();
    void OnAdFailedToShow(const engine::AdError& error);
    void OnEarnReward();
    void OnAdClosed();
    // Notices of the interstitial ad.
    void OnIntAdLoaded();
    void OnIntAdFailedToLoad(const engine::AdError& error);
    void OnIntAdOpening();
    void OnIntAdFailedToShow(const engine::AdError& error);
    void OnIntAdClosed();

private:
    void CreateAndLoadRewardedAd();
    void LoadRewardedAd();
    void LoadInterstitialAd();
    void SetIntAdClosed();

    bool rewardedAdLoadedFlag = false;
    bool intAdClosed = false;
    bool rewardedAdWatched = false;
    int64_t intAdClosedFrame = 0;
    int64_t rewardedAdWatchedFrame = 0;

    // Ads replaced while one of their own notices runs; freed on the next frame.
    std::vector<std::unique_ptr<engine::RewardedAd>> replacedRewarded;
    std::vector<std::unique_ptr<engine::InterstitialAd>> replacedInterstitial;
};
