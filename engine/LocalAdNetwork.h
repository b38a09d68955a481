#pragma once

#include <memory>
#include <string>

#include "engine/Ads.h"

namespace engine {

// The advertisements the game ships with. There is no advertising SDK on this platform, so the
// network serves its own: a load completes after `loadSeconds` of real time, and a shown ad
// covers the screen with a placeholder for `showSeconds` of real time, which its close button
// ends early (a rewarded ad then earns nothing). An ad is used once: after it is shown it is no
// longer loaded until it is loaded again.
//
// Every notice is raised from the frame loop of World::Current(), by a persistent object that
// the network creates there when first needed ("LocalAdNetwork"), so notices come on the main
// thread and also while the time scale is 0. Without a world, notices wait for one.
class LocalAdNetwork : public AdNetwork {
public:
    struct Settings {
        // Serve nothing: every load fails (tests, and players who choose no ads).
        bool failToLoad = false;
        float loadSeconds = 1;
        float showSeconds = 3;
    };

    // Where the placeholder lives, for World::Find; it is found only while it is shown.
    static constexpr const char* kPlaceholderPath = "LocalAdNetwork/Advertisement";
    static constexpr const char* kCloseButtonPath = "LocalAdNetwork/Advertisement/Close";
    static constexpr const char* kCountdownPath = "LocalAdNetwork/Advertisement/Countdown";

    LocalAdNetwork();
    explicit LocalAdNetwork(const Settings& settings);

    // The network that AdNetwork::Current() serves while the app has set no other.
    static LocalAdNetwork& Shared();

    const Settings& settings() const { return *settings_; }
    // Takes effect for loads and shows that begin afterwards, also on ads made earlier.
    void SetSettings(const Settings& settings) { *settings_ = settings; }

    // Any unit id is accepted except an empty one, whose loads fail.
    std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;
    std::unique_ptr<InterstitialAd> CreateInterstitialAd(const std::string& adUnitId) override;

private:
    // Shared with the ads, which may outlive the network.
    std::shared_ptr<Settings> settings_;
};

}  // namespace engine
