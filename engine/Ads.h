#pragma once

#include <memory>
#include <string>

#include "engine/Event.h"

namespace engine {

struct AdRequest {};

struct AdError {
    std::string message;
};

// A rewarded advertisement: the player watches it to the end to earn a reward. Every notice is
// raised on the main thread, from the frame loop.
class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    const std::string& adUnitId() const { return adUnitId_; }

    Event<> OnAdLoaded;
    Event<const AdError&> OnAdFailedToLoad;
    Event<> OnAdOpening;
    Event<const AdError&> OnAdFailedToShow;
    Event<> OnUserEarnedReward;
    Event<> OnAdClosed;

protected:
    explicit RewardedAd(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}

private:
    std::string adUnitId_;
};

// A full-screen advertisement shown between two moments of play.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    const std::string& adUnitId() const { return adUnitId_; }

    Event<> OnAdLoaded;
    Event<const AdError&> OnAdFailedToLoad;
    Event<> OnAdOpening;
    Event<const AdError&> OnAdFailedToShow;
    Event<> OnAdClosed;

protected:
    explicit InterstitialAd(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}

private:
    std::string adUnitId_;
};

// Makes advertisements. The application picks the network; without one the local network serves.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) = 0;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitialAd(const std::string& adUnitId) = 0;

    static AdNetwork& Current();
    // Not owned; null returns to the local network.
    static void SetCurrent(AdNetwork* network);
};

// Makes a network current for a scope and then puts back the one before it.
class ScopedAdNetwork {
public:
    explicit ScopedAdNetwork(AdNetwork& network);
    ~ScopedAdNetwork();
    ScopedAdNetwork(const ScopedAdNetwork&) = delete;
    ScopedAdNetwork& operator=(const ScopedAdNetwork&) = delete;

private:
    AdNetwork* previous_;
};

}  // namespace engine
