/*
 * Runs rewarded and interstitial ads as small state machines driven by one per-frame component. A
 * process-wide registry lists the living ads and holds the pump object, the placeholder and the ad
 * on screen. Load and Present only record a request and make sure the pump exists; the pump's
 * Update then ticks the ads, and notices go out from there through virtual hooks that the two
 * concrete ad classes turn into events. An ad must finish loading before it can be presented, and
 * only one is on screen at a time.
 */
#include "engine/LocalAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace engine {
namespace {

using Settings = LocalAdNetwork::Settings;

// Frame steps are floats summed into doubles: 60 steps of 1/60 may land a hair short of 1.
constexpr double kTimeSlack = 1e-6;
// Above anything the game draws, and first to catch the pointer.
constexpr int kPlaceholderOrder = 10000;

class LocalAd;

// What every local ad shares: the object in the world that drives them, and the ad on screen.
struct Registry {
    // Not owned: the constructor of an ad adds it and the destructor takes it out.
    std::vector<LocalAd*> ads;
    ObjectRef pump;
    ObjectRef placeholder;
    Ref<Text> countdown;
    // Set by Present and cleared by HidePlaceholder; while it is set, other ads are refused the
    // screen.
    LocalAd* showing = nullptr;
};

Registry& registry() {
    // Never destroyed, so an ad that outlives static destruction still unregisters safely.
    static Registry* shared = new Registry;
    return *shared;
}

// Without a world the stamp is -1, so the first tick with another frame number already counts
// towards the wait.
int64_t CurrentFrame() {
    const World* world = World::Current();
    return world ? world->time().frameCount : -1;
}

// Rounds up, so 2.4 seconds left reads 3. The slack is taken off first, so 2.0000001 left by float
// sums reads 2 and not 3. Below zero it reads 0.
void SetCountdown(double remaining) {
    if (Text* countdown = registry().countdown.get()) {
        const int seconds = static_cast<int>(std::ceil(std::max(0.0, remaining - kTimeSlack)));
        countdown->text = fmt::format("{}", seconds);
    }
}

void ShowPlaceholder(double remaining) {
    Registry& r = registry();
    if (Object* placeholder = r.placeholder.get()) {
        SetCountdown(remaining);
        placeholder->SetActive(true);
    }
}

// The registry is cleared even when the placeholder object is gone, otherwise no later ad could be
// shown.
void HidePlaceholder() {
    Registry& r = registry();
    r.showing = nullptr;
    if (Object* placeholder = r.placeholder.get()) {
        placeholder->SetActive(false);
    }
}

// The state of one ad. Notices go through the hooks, and a hook's handler may destroy the ad,
// so after each one nothing of the ad is touched unless its token says it is still alive.
class LocalAd {
public:
    LocalAd(std::shared_ptr<const Settings> settings, std::string_view adUnitId, bool rewarded)
        : settings_(std::move(settings)), unitIdEmpty_(adUnitId.empty()), rewarded_(rewarded) {
        registry().ads.push_back(this);
    }
    // The token goes false first, so a Tick still on the stack or the pump's copied list sees that
    // the ad is gone. An ad destroyed while showing frees the screen without a reward or closed
    // notice.
    virtual ~LocalAd() {
        *alive_ = false;
        Registry& r = registry();
        std::erase(r.ads, this);
        if (r.showing == this) {
            HidePlaceholder();
        }
    }
    // The registry knows ads by address, and a copy would share the token, so the end of one would
    // mark both as dead.
    LocalAd(const LocalAd&) = delete;
    LocalAd& operator=(const LocalAd&) = delete;

    std::shared_ptr<const bool> aliveToken() const { return alive_; }

    // A new request replaces any earlier one.
    void Load() {
        load_ = LoadState::Loading;
        loadElapsed_ = 0;
        // Taken now, so settings changed later leave this load as it was.
        loadSeconds_ = settings_->loadSeconds;
        failLoad_ = settings_->failToLoad;
        loadFrame_ = CurrentFrame();
        EnsurePump();
    }

    bool Loaded() const { return load_ == LoadState::Loaded; }

    void Present() {
        EnsurePump();
        Registry& r = registry();
        // An ad already on screen has spent its load, so showing it again ends here unless it was
        // loaded anew meanwhile. Refusals are queued rather than raised, so no handler runs inside
        // the call to Show.
        if (load_ != LoadState::Loaded) {
            queue_.push_back({Notice::FailedToShow, "The ad is not loaded"});
            return;
        }
        // A refusal here keeps the load, so the same ad can be presented again once the screen is
        // free.
        if (r.showing) {
            queue_.push_back({Notice::FailedToShow, "Another ad is being shown"});
            return;
        }
        load_ = LoadState::None;
        showing_ = true;
        closeRequested_ = false;
        showElapsed_ = 0;
        showSeconds_ = settings_->showSeconds;
        showFrame_ = CurrentFrame();
        r.showing = this;
        queue_.push_back({Notice::Opening, {}});
        ShowPlaceholder(showSeconds_);
    }

    // Only sets a flag; the next Tick ends the show, so closing notices come from the pump and not
    // from inside the button's click.
    void RequestClose() {
        if (showing_) {
            closeRequested_ = true;
        }
    }

    bool showing() const { return showing_; }
    double showRemaining() const { return showSeconds_ - showElapsed_; }

    // One frame of real time. The frame a request was made in has already passed when the
    // request is seen, so it does not count towards its wait.
    void Tick(float dt, int64_t frame) {
        // A copy of the pointer, because the member itself goes when a handler destroys the ad.
        const auto alive = alive_;
        while (!queue_.empty()) {
            // Taken off the queue before the hook runs, since the handler may queue more or
            // destroy the ad along with its queue.
            Pending pending = std::move(queue_.front());
            queue_.pop_front();
            if (pending.notice == Notice::Opening) {
                NotifyOpening();
            } else {
                NotifyFailedToShow(AdError{pending.message});
            }
            if (!*alive) {
                return;
            }
        }
        if (load_ == LoadState::Loading) {
            if (frame != loadFrame_) {
                loadElapsed_ += dt;
            }
            // With a wait of 1 second and steps of 1/60, a request made in frame 10 gains nothing
            // in that frame and completes in frame 70. A wait of 0 completes on the first tick.
            if (loadElapsed_ + kTimeSlack >= loadSeconds_) {
                if (unitIdEmpty_ || failLoad_) {
                    // The state is settled before the notice, so a handler can call LoadAd again
                    // at once and its new Loading state is not overwritten.
                    load_ = LoadState::None;
                    NotifyFailedToLoad(AdError{
                        unitIdEmpty_ ? "The ad unit id is empty"
                                     : "No fill: the local ad network is set to serve no ads"});
                } else {
                    load_ = LoadState::Loaded;
                    NotifyLoaded();
                }
                if (!*alive) {
                    return;
                }
            }
        }
        // A show begun by a handler just now waits for its opening notice first.
        if (showing_ && queue_.empty()) {
            // Checked before the time, so a close asked for in the frame where the show would run
            // out still earns no reward.
            if (closeRequested_) {
                Finish(false);
                // Nothing may follow Finish here, as its last notice may have destroyed the ad.
                return;
            }
            if (frame != showFrame_) {
                showElapsed_ += dt;
            }
            if (showElapsed_ + kTimeSlack >= showSeconds_) {
                Finish(rewarded_);
                return;
            }
            SetCountdown(showRemaining());
        }
    }

protected:
    virtual void NotifyLoaded() = 0;
    virtual void NotifyFailedToLoad(const AdError& error) = 0;
    virtual void NotifyOpening() = 0;
    virtual void NotifyFailedToShow(const AdError& error) = 0;
    // Does nothing by default, for ads that earn no reward.
    virtual void NotifyReward() {}
    virtual void NotifyClosed() = 0;

private:
    enum class LoadState { None, Loading, Loaded };
    enum class Notice { Opening, FailedToShow };
    struct Pending {
        Notice notice;
        std::string message;
    };

    static Object* EnsurePump();

    // Off the screen before the notices, so a handler may show the next ad at once.
    void Finish(bool reward) {
        // The reward notice comes before the closed notice, and the closed notice is skipped if
        // the reward handler destroys the ad.
        const auto alive = alive_;
        showing_ = false;
        HidePlaceholder();
        if (reward) {
            NotifyReward();
            if (!*alive) {
                return;
            }
        }
        NotifyClosed();
    }

    std::shared_ptr<const Settings> settings_;
    // True until the destructor runs. Holders share ownership of the flag, so it can still be read
    // after the ad is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool unitIdEmpty_;
    bool rewarded_;

    LoadState load_ = LoadState::None;
    double loadElapsed_ = 0;
    float loadSeconds_ = 0;
    bool failLoad_ = false;
    int64_t loadFrame_ = -1;

    bool showing_ = false;
    bool closeRequested_ = false;
    double showElapsed_ = 0;
    float showSeconds_ = 0;
    int64_t showFrame_ = -1;

    // Filled by Present and emptied by Tick, in order.
    std::deque<Pending> queue_;
};

// Looks the ad up at click time, so one button serves whichever ad is on screen.
void CloseShowingAd() {
    if (LocalAd* ad = registry().showing) {
        ad->RequestClose();
    }
}

// Drives every local ad on real time, from the frame loop.
class AdPump : public Behaviour {
public:
    void Update() override {
        Registry& r = registry();
        if (r.pump.get() != &object()) {
            world().Destroy(&object());  // replaced by a pump in a newer world
            return;
        }
        const float dt = world().time().unscaledDeltaTime;
        const int64_t frame = world().time().frameCount;
        // Handlers may create and destroy ads while the list is walked.
        auto& ads = ticking_;
        ads.clear();
        // Ads are copied with their tokens: one destroyed during the pass is skipped, and one
        // created during it is first ticked in the next frame.
        for (LocalAd* ad : r.ads) {
            ads.emplace_back(ad, ad->aliveToken());
        }
        for (const auto& [ad, alive] : ads) {
            if (*alive) {
                ad->Tick(dt, frame);
            }
        }
        // Drops the tokens but keeps the capacity for the next frame.
        ads.clear();
    }

private:
    // Reused from frame to frame so that ticking allocates nothing.
    std::vector<std::pair<LocalAd*, std::shared_ptr<const bool>>> ticking_;
};

// Returns the living pump if it belongs to the current world, or if there is no current world.
// Otherwise it builds a new pump with its placeholder, or returns null when there is no world to
// build in.
Object* LocalAd::EnsurePump() {
    Registry& r = registry();
    World* world = World::Current();
    if (Object* pump = r.pump.get();
        pump && !pump->destroyed() && (!world || &pump->world() == world)) {
        return pump;
    }
    if (!world) {
        return nullptr;
    }
    Object* pump = world->CreateObject("LocalAdNetwork");
    world->DontDestroyOnLoad(pump);

    Object* placeholder = world->CreateObject("Advertisement", pump);
    placeholder->SetActive(false);
    auto* background = placeholder->Add<Image>();
    background->color = Color{0.06f, 0.06f, 0.09f, 1.0f};
    background->order = kPlaceholderOrder;
    background->stretch = true;

    auto* title = world->CreateObject("Title", placeholder)->Add<Text>();
    title->text = "Advertisement";
    title->anchor = {0.5f, 0.6f};
    title->size = {800.0f, 120.0f};
    title->fontSize = 72.0f;
    // The texts lie above the background but take no pointer input; the button lies above both.
    title->raycastTarget = false;
    title->order = kPlaceholderOrder + 1;

    auto* countdown = world->CreateObject("Countdown", placeholder)->Add<Text>();
    countdown->anchor = {0.5f, 0.45f};
    countdown->size = {300.0f, 140.0f};
    countdown->fontSize = 96.0f;
    countdown->raycastTarget = false;
    countdown->order = kPlaceholderOrder + 1;

    auto* close = world->CreateObject("Close", placeholder)->Add<Button>();
    close->label = "Close";
    close->anchor = {1.0f, 1.0f};
    close->offset = {-110.0f, -70.0f};
    close->size = {180.0f, 100.0f};
    close->order = kPlaceholderOrder + 2;
    close->onClick.Subscribe([] { CloseShowingAd(); });

    pump->Add<AdPump>();
    // The registry must be filled before ShowPlaceholder below, which finds the placeholder and
    // countdown through it.
    r.pump = pump;
    r.placeholder = placeholder;
    r.countdown = countdown;
    // The world an ad was showing in is gone; it goes on in this one.
    if (r.showing) {
        // Elapsed time is kept in the ad, so a 3 second show with 1.25 seconds gone resumes with
        // 1.75 left and reads 2.
        ShowPlaceholder(r.showing->showRemaining());
    }
    return pump;
}

// LocalAd is a private base, so holders of the ad see only the RewardedAd interface. The true
// passed to it makes a show that runs its full time earn the reward.
class LocalRewardedAd final : public RewardedAd, private LocalAd {
public:
    LocalRewardedAd(std::shared_ptr<const Settings> settings, const std::string& adUnitId)
        : RewardedAd(adUnitId), LocalAd(std::move(settings), adUnitId, true) {}

    void LoadAd(const AdRequest&) override { Load(); }
    bool IsLoaded() const override { return Loaded(); }
    void Show() override { Present(); }

private:
    void NotifyLoaded() override { OnAdLoaded.Raise(); }
    void NotifyFailedToLoad(const AdError& error) override { OnAdFailedToLoad.Raise(error); }
    void NotifyOpening() override { OnAdOpening.Raise(); }
    void NotifyFailedToShow(const AdError& error) override { OnAdFailedToShow.Raise(error); }
    void NotifyReward() override { OnUserEarnedReward.Raise(); }
    void NotifyClosed() override { OnAdClosed.Raise(); }
};

// Passes false for the reward, so Finish goes straight to the closed notice.
class LocalInterstitialAd final : public InterstitialAd, private LocalAd {
public:
    LocalInterstitialAd(std::shared_ptr<const Settings> settings, const std::string& adUnitId)
        : InterstitialAd(adUnitId), LocalAd(std::move(settings), adUnitId, false) {}

    void LoadAd(const AdRequest&) override { Load(); }
    bool IsLoaded() const override { return Loaded(); }
    void Show() override { Present(); }

private:
    void NotifyLoaded() override { OnAdLoaded.Raise(); }
    void NotifyFailedToLoad(const AdError& error) override { OnAdFailedToLoad.Raise(error); }
    void NotifyOpening() override { OnAdOpening.Raise(); }
    void NotifyFailedToShow(const AdError& error) override { OnAdFailedToShow.Raise(error); }
    void NotifyClosed() override { OnAdClosed.Raise(); }
};

}  // namespace

LocalAdNetwork::LocalAdNetwork() : LocalAdNetwork(Settings{}) {}

// Copies the settings into one shared object, which SetSettings overwrites in place, so ads made
// earlier read the new values.
LocalAdNetwork::LocalAdNetwork(const Settings& settings)
    : settings_(std::make_shared<Settings>(settings)) {}

LocalAdNetwork& LocalAdNetwork::Shared() {
    // Created on first use and never destroyed, so it stays usable during static destruction.
    static LocalAdNetwork* shared = new LocalAdNetwork;
    return *shared;
}

std::unique_ptr<RewardedAd> LocalAdNetwork::CreateRewardedAd(const std::string& adUnitId) {
    return std::make_unique<LocalRewardedAd>(settings_, adUnitId);
}

std::unique_ptr<InterstitialAd> LocalAdNetwork::CreateInterstitialAd(const std::string& adUnitId) {
    return std::make_unique<LocalInterstitialAd>(settings_, adUnitId);
}

}  // namespace engine
