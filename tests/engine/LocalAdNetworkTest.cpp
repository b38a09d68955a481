/*
 * Steps a world frame by frame and checks which notices a local test ad raises, in what order and
 * on which frame. A load or show test builds a world, a network and an ad, subscribes before
 * asking for anything and then steps, because the results of LoadAd and Show reach the handlers
 * from the frame loop, not from the call. Notices are compared as whole lists, so an extra,
 * missing or misplaced one fails the test. What is on screen is judged by looking up the network's
 * placeholder objects in the world.
 */
#include "engine/LocalAdNetwork.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Ads.h"
#include "engine/Content.h"
#include "engine/UI.h"
#include "engine/World.h"

using engine::InterstitialAd;
using engine::LocalAdNetwork;
using engine::RewardedAd;
using engine::World;

namespace {

// Frame counts below turn into seconds through this: 60 steps are the 1 s load delay and 180 steps
// the 3 s countdown of a network with default settings.
constexpr float kFrame = 1.0f / 60.0f;

void Step(World& world, int frames) {
    for (int i = 0; i < frames; ++i) {
        world.Step(kFrame);
    }
}

// The notices an ad raised, in order, as short texts.
struct Notices {
    std::vector<std::string> seen;

    // The handlers hold a pointer to this object, so it must stay in place for as long as the ad
    // can raise notices. The tests therefore declare Notices before the ad, which makes the ad go
    // first at the end of the scope.
    template <typename Ad>
    void Watch(Ad& ad) {
        ad.OnAdLoaded.Subscribe([this] { seen.push_back("loaded"); });
        ad.OnAdFailedToLoad.Subscribe(
            [this](const engine::AdError& e) { seen.push_back("failed to load: " + e.message); });
        ad.OnAdOpening.Subscribe([this] { seen.push_back("opening"); });
        ad.OnAdFailedToShow.Subscribe(
            [this](const engine::AdError& e) { seen.push_back("failed to show: " + e.message); });
        if constexpr (std::is_same_v<Ad, RewardedAd>) {
            ad.OnUserEarnedReward.Subscribe([this] { seen.push_back("reward"); });
        }
        ad.OnAdClosed.Subscribe([this] { seen.push_back("closed"); });
    }
};

using Seen = std::vector<std::string>;

enum class Kind { Rewarded, Interstitial };

// Either kind behind one face, so a table can cover both.
struct AnyAd {
    // The constructor fills exactly one of these two, and the methods below pick the ad by testing
    // whether rewarded is set.
    std::unique_ptr<RewardedAd> rewarded;
    std::unique_ptr<InterstitialAd> interstitial;

    AnyAd(LocalAdNetwork& network, Kind kind, const std::string& unit, Notices& notices) {
        if (kind == Kind::Rewarded) {
            rewarded = network.CreateRewardedAd(unit);
            notices.Watch(*rewarded);
        } else {
            interstitial = network.CreateInterstitialAd(unit);
            notices.Watch(*interstitial);
        }
    }
    void Load() { rewarded ? rewarded->LoadAd({}) : interstitial->LoadAd({}); }
    bool IsLoaded() const { return rewarded ? rewarded->IsLoaded() : interstitial->IsLoaded(); }
    void Show() { rewarded ? rewarded->Show() : interstitial->Show(); }
};

engine::Object* Placeholder(World& world) {
    return world.Find(LocalAdNetwork::kPlaceholderPath);
}

std::string Countdown(World& world) {
    engine::Object* countdown = world.Find(LocalAdNetwork::kCountdownPath);
    return countdown ? countdown->Get<engine::Text>()->text : "(hidden)";
}

void ClickClose(World& world) {
    engine::Object* close = world.Find(LocalAdNetwork::kCloseButtonPath);
    ASSERT_NE(close, nullptr) << "no close button on screen";
    close->Get<engine::Button>()->Click();
}

}  // namespace

TEST(AdNetwork, CurrentFallsBackToTheSharedLocalNetwork) {
    EXPECT_EQ(&engine::AdNetwork::Current(), &LocalAdNetwork::Shared());
    LocalAdNetwork other;
    {
        engine::ScopedAdNetwork scope(other);
        EXPECT_EQ(&engine::AdNetwork::Current(), &other);
    }
    EXPECT_EQ(&engine::AdNetwork::Current(), &LocalAdNetwork::Shared());
    engine::AdNetwork::SetCurrent(&other);
    // Null means no choice, so Current() has to return the shared network again. It also keeps the
    // global setting from pointing at a local that dies with this test.
    engine::AdNetwork::SetCurrent(nullptr);
    EXPECT_EQ(&engine::AdNetwork::Current(), &LocalAdNetwork::Shared());
}

TEST(LocalAdNetwork, LoadCompletesAfterItsRealTimeDelayNotEarlierAndAlsoAtTimeScaleZero) {
    struct Case {
        Kind kind;
        float timeScale;
    };
    for (const Case& c : {Case{Kind::Rewarded, 1.0f}, Case{Kind::Rewarded, 0.0f},
                          Case{Kind::Interstitial, 0.0f}, Case{Kind::Interstitial, 0.4f}}) {
        SCOPED_TRACE(testing::Message() << "rewarded " << (c.kind == Kind::Rewarded)
                                        << ", time scale " << c.timeScale);
        World world;
        // A load timed by scaled time would never end at 0 and would take 2.5 s at 0.4; each case
        // must take the same 60 frames.
        world.time().timeScale = c.timeScale;
        LocalAdNetwork network;
        Notices notices;
        AnyAd ad(network, c.kind, "unit", notices);

        ad.Load();
        EXPECT_TRUE(notices.seen.empty()) << "notices come from the frame loop, not the call";
        // 59 frames are about 0.983 s, just short of the delay; the 60th frame completes it.
        Step(world, 59);
        EXPECT_FALSE(ad.IsLoaded());
        EXPECT_TRUE(notices.seen.empty());
        Step(world, 1);
        EXPECT_TRUE(ad.IsLoaded());
        EXPECT_EQ(notices.seen, Seen{"loaded"});
        Step(world, 120);
        EXPECT_EQ(notices.seen, Seen{"loaded"}) << "one request, one notice";
    }
}

TEST(LocalAdNetwork, LoadFailsWithAClearMessageWhenSetToFailOrGivenNoUnitId) {
    struct Case {
        bool failToLoad;
        std::string unit;
        std::string message;
    };
    for (const Case& c :
         {Case{true, "unit", "No fill: the local ad network is set to serve no ads"},
          Case{false, "", "The ad unit id is empty"}}) {
        SCOPED_TRACE(c.message);
        World world;
        // The load delay keeps its default, so the refusal is due within the same 60 frames as a
        // success.
        LocalAdNetwork network({.failToLoad = c.failToLoad});
        Notices notices;
        AnyAd ad(network, Kind::Rewarded, c.unit, notices);

        ad.Load();
        Step(world, 60);
        EXPECT_FALSE(ad.IsLoaded());
        EXPECT_EQ(notices.seen, Seen{"failed to load: " + c.message});
        Step(world, 120);
        EXPECT_EQ(notices.seen.size(), 1u) << "a failed load is not retried by the network";
    }
}

TEST(LocalAdNetwork, RewardComesOnlyWhenTheCountdownEndsNeverWhenClosedEarly) {
    struct Case {
        const char* name;
        Kind kind;
        bool closeEarly;
        float timeScale;
        Seen afterShow;
    };
    const std::vector<Case> cases = {
        {"rewarded watched", Kind::Rewarded, false, 1.0f, {"opening", "reward", "closed"}},
        {"rewarded watched at time scale 0",
         Kind::Rewarded,
         false,
         0.0f,
         {"opening", "reward", "closed"}},
        {"rewarded closed early", Kind::Rewarded, true, 1.0f, {"opening", "closed"}},
        {"interstitial watched", Kind::Interstitial, false, 1.0f, {"opening", "closed"}},
        {"interstitial closed early", Kind::Interstitial, true, 0.0f, {"opening", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.time().timeScale = c.timeScale;
        LocalAdNetwork network;  // shows for 3 s
        Notices notices;
        AnyAd ad(network, c.kind, "unit", notices);
        ad.Load();
        Step(world, 60);
        notices.seen.clear();

        ad.Show();
        EXPECT_FALSE(ad.IsLoaded()) << "an ad is used once";
        ASSERT_NE(Placeholder(world), nullptr);
        // Show() puts the placeholder up at once, with the full count, while the opening notice
        // waits for the next frame.
        EXPECT_EQ(Countdown(world), "3");
        EXPECT_TRUE(notices.seen.empty());
        Step(world, 1);
        EXPECT_EQ(notices.seen, Seen{"opening"});

        if (c.closeEarly) {
            // With the frame above, 91 have passed, about 1.52 s. The 1.48 s left read 2, so the
            // count is rounded up.
            Step(world, 90);
            EXPECT_EQ(Countdown(world), "2");
            ClickClose(world);
            Step(world, 1);
        } else {
            // The one frame left, about 0.017 s, still reads 1 by the same rounding. The next step
            // is the 180th and must bring the reward, if there is one, and then the closing.
            Step(world, 178);  // 179 of the 180 frames of the countdown
            EXPECT_EQ(notices.seen, Seen{"opening"});
            EXPECT_EQ(Countdown(world), "1");
            Step(world, 1);
        }
        EXPECT_EQ(notices.seen, c.afterShow);
        EXPECT_EQ(Placeholder(world), nullptr) << "the placeholder is gone once the ad closed";
        // Four more seconds outlast a whole countdown: an ad closed early must not pay out when
        // its time would have ended.
        Step(world, 240);
        EXPECT_EQ(notices.seen, c.afterShow);
    }
}

TEST(LocalAdNetwork, CloseButtonAnswersAPlayersClick) {
    World world;
    LocalAdNetwork network;
    Notices notices;
    AnyAd ad(network, Kind::Rewarded, "unit", notices);
    ad.Load();
    Step(world, 60);
    ad.Show();
    Step(world, 1);

    engine::Object* close = world.Find(LocalAdNetwork::kCloseButtonPath);
    ASSERT_NE(close, nullptr);
    const engine::Vec2 centre = close->Get<engine::Button>()->Rect().center();
    world.input().SetMousePosition(centre);
    world.input().SetMouseButton(0, true);
    // The press and the release need a frame each to be seen as two events. After the release, the
    // click is handled in a frame and the closed notice comes from the frame loop, hence two
    // steps.
    Step(world, 1);
    world.input().SetMouseButton(0, false);
    Step(world, 2);
    EXPECT_EQ(notices.seen, (Seen{"loaded", "opening", "closed"}));
    EXPECT_EQ(Placeholder(world), nullptr);
}

TEST(LocalAdNetwork, ShowingAnAdThatIsNotLoadedFailsAndShowsNothing) {
    struct Case {
        const char* name;
        int framesLoading;  // -1: never asked to load
        bool showFirst;
    };
    // 30 frames are half of the load delay. In the last case 60 frames finish the load, and a
    // further 60 outlast the half-second showing, so the ad has closed and is used up before the
    // second Show().
    for (const Case& c : {Case{"never loaded", -1, false}, Case{"still loading", 30, false},
                          Case{"already shown once", 60, true}}) {
        SCOPED_TRACE(c.name);
        World world;
        LocalAdNetwork network({.showSeconds = 0.5f});
        Notices notices;
        AnyAd ad(network, Kind::Interstitial, "unit", notices);
        if (c.framesLoading >= 0) {
            ad.Load();
            Step(world, c.framesLoading);
        }
        if (c.showFirst) {
            ad.Show();
            Step(world, 60);
        }
        notices.seen.clear();

        ad.Show();
        EXPECT_TRUE(notices.seen.empty()) << "notices come from the frame loop, not the call";
        EXPECT_EQ(Placeholder(world), nullptr);
        Step(world, 1);
        EXPECT_EQ(notices.seen, Seen{"failed to show: The ad is not loaded"});
        EXPECT_EQ(Placeholder(world), nullptr);
    }
}

TEST(LocalAdNetwork, RequestsCarryOnAcrossSceneLoadsAndLaterWorlds) {
    // The network outlives both worlds. In the second round it has to serve a world made after the
    // one it first worked with was destroyed.
    LocalAdNetwork network;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first world" : "a later world, the first one gone");
        World world;
        Notices notices;
        AnyAd ad(network, Kind::Rewarded, "unit", notices);
        ad.Load();
        Step(world, 30);
        // The load is halfway when the scene changes; 30 + 30 = 60 frames must still complete it,
        // so a scene load neither drops the request nor starts its delay again.
        world.LoadSceneNow(engine::SceneDesc{});
        Step(world, 30);
        EXPECT_EQ(notices.seen, Seen{"loaded"});
    }
}

TEST(LocalAdNetwork, HandlerThatDestroysItsAdStopsItsLaterNotices) {
    World world;
    LocalAdNetwork network({.showSeconds = 1});
    Seen seen;
    auto ad = network.CreateRewardedAd("unit");
    ad->OnUserEarnedReward.Subscribe([&] {
        seen.push_back("reward");
        // Destroys the ad while one of its own notices is being delivered. The closed notice that
        // would follow must then not reach its handler.
        ad.reset();
    });
    ad->OnAdClosed.Subscribe([&] { seen.push_back("closed"); });
    ad->LoadAd({});
    Step(world, 60);
    ad->Show();
    Step(world, 61);
    EXPECT_EQ(seen, Seen{"reward"});
    EXPECT_EQ(Placeholder(world), nullptr);

    // The screen is free for the next ad.
    Notices notices;
    auto next = network.CreateInterstitialAd("unit");
    notices.Watch(*next);
    next->LoadAd({});
    Step(world, 60);
    next->Show();
    Step(world, 1);
    EXPECT_EQ(notices.seen, (Seen{"loaded", "opening"}));
    EXPECT_NE(Placeholder(world), nullptr);
}
