/*
 * Requests a rewarded and an interstitial ad and turns their notices into callbacks for whoever
 * asked to show them. A reward or a closing sets a flag and the frame number, and Update runs the
 * callback in a later frame, outside the notice. The closing of a rewarded ad replaces both ads,
 * while the closing of an interstitial loads the same object again. Replaced ads are silenced,
 * parked in two lists and destroyed at the start of the next Update.
 */
#include "shell/BuildSettings.h"

#include <string>
#include <utility>

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "core/Log.h"
#include "engine/Console.h"
#include "engine/World.h"

using Global::Log;

namespace {

// The networks' published sample units; the local network serves any unit but an empty one.
constexpr const char* kTestRewardedUnit = "ca-app-pub-3940256099942544/5224354917";
constexpr const char* kTestInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";

// A replaced ad may still have a request running; silenced, it can't report into the service.
template <typename Ad>
void Retire(std::unique_ptr<Ad>& ad, std::vector<std::unique_ptr<Ad>>& replaced) {
    // Nothing exists to retire the first time the ads are created.
    if (!ad) {
        return;
    }
    ad->OnAdLoaded.Clear();
    ad->OnAdFailedToLoad.Clear();
    ad->OnAdOpening.Clear();
    ad->OnAdFailedToShow.Clear();
    ad->OnAdClosed.Clear();
    // Only an ad type that has this event compiles the line, so one template serves both kinds of
    // ad.
    if constexpr (requires(Ad & a) { a.OnUserEarnedReward; }) {
        ad->OnUserEarnedReward.Clear();
    }
    // Ownership moves to the list and leaves the caller's pointer null, ready for the new ad.
    replaced.push_back(std::move(ad));
}

}  // namespace

// Only the registered copy: a condemned one would request ads for nothing. Kept on purpose: a
// first scene loaded again makes no second pair of ads, the first copy's stay in use.
void BuildSettings::AwakeInstance() {
    CreateAndLoadRewardedAd();
}

void BuildSettings::Update() {
    // Ads are freed here and not where they are replaced, since OnAdClosed is called by the very
    // ad it replaces.
    replacedRewarded.clear();
    replacedInterstitial.clear();
    // A flag raised earlier in this frame waits for the next one, wherever this object comes in
    // the frame's order.
    const int64_t frame = world().time().frameCount;
    // An ad closed in frame 100 has its callback run in frame 101 at the earliest, even if this
    // Update comes later in frame 100.
    if (intAdClosed && interstitialCallback && frame > intAdClosedFrame) {
        // Lowered before the call, so one closing runs the callback once and a flag raised during
        // the call survives for a later frame.
        intAdClosed = false;
        interstitialCallback();
    }
    // The reward raises this flag, not the closing, so an ad closed before the reward is earned
    // runs no callback.
    if (rewardedAdWatched && rewardedCallback && frame > rewardedAdWatchedFrame) {
        rewardedAdWatched = false;
        rewardedCallback();
    }
}

// Builds both ads, the interstitial as well as the rewarded one, at startup and again after a
// rewarded ad closes.
void BuildSettings::CreateAndLoadRewardedAd() {
    std::string rewardedUnit;
    std::string interstitialUnit;
    if (testAds) {
        Log::MyBigLog("Running with TEST AD ID !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
        rewardedUnit = kTestRewardedUnit;
        interstitialUnit = kTestInterstitialUnit;
    } else {
        engine::Console::Warning("Running with REAL AD ID !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
        rewardedUnit = rewardedID;
        interstitialUnit = interstitialID;
    }
    engine::AdNetwork& network = engine::AdNetwork::Current();

    // This may run inside a notice of the ad it replaces, which must outlive the notice.
    Retire(rewardedAd, replacedRewarded);
    rewardedAd = network.CreateRewardedAd(rewardedUnit);
    // The handlers are attached before the load begins, so a notice raised as early as inside
    // LoadAd still arrives.
    rewardedAd->OnAdLoaded.Subscribe<&BuildSettings::OnAdLoaded>(this);
    rewardedAd->OnAdFailedToLoad.Subscribe<&BuildSettings::OnAdFailedToLoad>(this);
    rewardedAd->OnAdOpening.Subscribe<&BuildSettings::OnAdOpening>(this);
    rewardedAd->OnAdFailedToShow.Subscribe<&BuildSettings::OnAdFailedToShow>(this);
    rewardedAd->OnUserEarnedReward.Subscribe<&BuildSettings::OnEarnReward>(this);
    rewardedAd->OnAdClosed.Subscribe<&BuildSettings::OnAdClosed>(this);
    LoadRewardedAd();

    Retire(interstitialAd, replacedInterstitial);
    interstitialAd = network.CreateInterstitialAd(interstitialUnit);
    interstitialAd->OnAdLoaded.Subscribe<&BuildSettings::OnIntAdLoaded>(this);
    interstitialAd->OnAdFailedToLoad.Subscribe<&BuildSettings::OnIntAdFailedToLoad>(this);
    interstitialAd->OnAdClosed.Subscribe<&BuildSettings::OnIntAdClosed>(this);
    LoadInterstitialAd();
}

void BuildSettings::LoadRewardedAd() {
    Log::MyCyanLog("Loading rewarded Ad");
    rewardedAd->LoadAd(engine::AdRequest{});
}

void BuildSettings::LoadInterstitialAd() {
    Log::MyYellowLog("Loading Interstitial Ad");
    interstitialAd->LoadAd(engine::AdRequest{});
}

// Without a loaded ad the request is dropped: the new callback is not kept and an earlier one
// stays in place.
void BuildSettings::ShowRewardedAd(std::function<void()> callback) {
    if (rewardedAd && rewardedAd->IsLoaded()) {
        rewardedCallback = std::move(callback);
        rewardedAd->Show();
    }
}

void BuildSettings::ShowIntAd(std::function<void()> callback) {
    interstitialCallback = std::move(callback);
    if (interstitialAd && interstitialAd->IsLoaded()) {
        interstitialAd->Show();
    } else {
        Log::MyYellowLog(" Interstitial AD is not loaded !!!");
        // With nothing to show, the request counts as an ad already closed, so Update runs the
        // callback from the next frame on and the caller is not left waiting.
        SetIntAdClosed();
    }
}

void BuildSettings::LoadFirstScene() {
    // The sound is optional; the scene loads without a sound manager too.
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->PlaySound(Sound::sound_1_mixkit_car_engine_start_1566);
    }
    world().LoadScene(1);
}

void BuildSettings::SetIntAdClosed() {
    intAdClosed = true;
    // Update compares this with the current frame to hold the callback back, so the flag and the
    // frame must be set together.
    intAdClosedFrame = world().time().frameCount;
}

// ---- Rewarded notices ----

void BuildSettings::OnAdLoaded() {
    Log::MyCyanLog("Rewarded Ad loaded");
    // Set before the event is raised, so a listener that asks RewardedAdLoadedFlag gets true.
    rewardedAdLoadedFlag = true;
    rewardedAdLoaded.Raise();
}

void BuildSettings::OnAdFailedToLoad(const engine::AdError& error) {
    Log::MyCyanLog("HandleRewardedAdFailedToLoad event received with message: " + error.message);
}

void BuildSettings::OnAdOpening() {
    Log::MyCyanLog("HandleRewardedAdOpening event received");
}

void BuildSettings::OnAdFailedToShow(const engine::AdError& error) {
    Log::MyCyanLog("HandleRewardedAdFailedToShow event received with message: " + error.message);
}

void BuildSettings::OnEarnReward() {
    Log::MyCyanLog(" RewardedAds.OnEarnReward");
    rewardedAdWatched = true;
    rewardedAdWatchedFrame = world().time().frameCount;
    // The ad has been used, so the service reports none ready until OnAdLoaded comes again.
    rewardedAdLoadedFlag = false;
    LoadRewardedAd();
}

void BuildSettings::OnAdClosed() {
    // After this call rewardedAd is a different object from the one whose notice is running.
    CreateAndLoadRewardedAd();
    Log::MyCyanLog("HandleRewardedAdClosed event received");
}

// ---- Interstitial notices ----

void BuildSettings::OnIntAdLoaded() {
    Log::MyYellowLog("Int Ad loaded");
}

void BuildSettings::OnIntAdFailedToLoad(const engine::AdError& error) {
    Log::MyYellowLog("HandleRewardedAdFailedToLoad Int event received with message: " +
                     error.message);
}

void BuildSettings::OnIntAdOpening() {
    Log::MyYellowLog("HandleRewardedAdOpening  Int event received");
}

void BuildSettings::OnIntAdFailedToShow(const engine::AdError& error) {
    Log::MyYellowLog("HandleRewardedAdFailedToShow Int event received with message: " +
                     error.message);
}

void BuildSettings::OnIntAdClosed() {
    // The interstitial object is kept and only given a new request, unlike the rewarded ad, which
    // is replaced on closing.
    LoadInterstitialAd();
    SetIntAdClosed();
    Log::MyYellowLog("Int event received");
}
