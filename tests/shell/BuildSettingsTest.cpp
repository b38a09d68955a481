/*
 * Checks the ad service by running it in a real World, one fixed frame at a time, against a local
 * ad network. The fixture freezes the clock so that console lines can be compared as whole
 * strings, and routes ad requests through a network that records the unit ids. Most tests build
 * the service in code, while the last two load it from a small content folder written to disk.
 * After that a test steps frames and reads the console, the recorded units and the service's
 * flags. Console capture and recorded units build up over a test, so cases that reuse the fixture
 * clear what they count.
 */
#include "shell/BuildSettings.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/SoundManager.h"
#include "engine/Ads.h"
#include "engine/Audio.h"
#include "engine/Console.h"
#include "engine/LocalAdNetwork.h"
#include "engine/TypeRegistry.h"
#include "engine/UI.h"
#include "engine/WallClock.h"
#include "engine/World.h"
#include "shell/ShellTypes.h"

using engine::LogLevel;
using engine::World;

namespace {

// Sixty of these make one second of game time. Frame counts below rest on that: a local ad is not
// loaded after 59 frames and is loaded after 60.
constexpr float kFrame = 1.0f / 60.0f;
// The units expected whenever testAds is set, even if the service was given ids of its own.
constexpr const char* kTestRewardedUnit = "ca-app-pub-3940256099942544/5224354917";
constexpr const char* kTestInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";

// The console lines as Log writes them with the clock fixed at 03.07 09:05:02.
std::string Body(const std::string& s) {
    // The spaces are part of the expected text, including the one at the end. Changing them breaks
    // the comparisons against whole lines.
    return "  03.07 09:05:02   #MyLog  " + s + " ";
}
std::string Cyan(const std::string& s) {
    return "<size=14><color=cyan>" + Body(s) + "</color></size>";
}
std::string Yellow(const std::string& s) {
    return "<size=14><color=yellow>" + Body(s) + "</color></size>";
}
// The tags nest the other way round here than in Cyan and Yellow, with colour outside and size
// inside, so the three can't share one wrapper.
std::string Big(const std::string& s) {
    return "<color=white><size=16>" + Body(s) + "</size></color>";
}

// Serves local ads and remembers the units it was asked for.
class RecordingNetwork : public engine::AdNetwork {
public:
    // Public so that a test can change how ads behave, such as making loads fail, while requests
    // still pass through the recorder.
    engine::LocalAdNetwork local;
    std::vector<std::string> rewardedUnits;
    std::vector<std::string> interstitialUnits;

    std::unique_ptr<engine::RewardedAd> CreateRewardedAd(const std::string& unit) override {
        // Recorded before the request is passed on, so a unit whose load later fails is counted
        // too.
        rewardedUnits.push_back(unit);
        return local.CreateRewardedAd(unit);
    }
    std::unique_ptr<engine::InterstitialAd> CreateInterstitialAd(const std::string& unit) override {
        interstitialUnits.push_back(unit);
        return local.CreateInterstitialAd(unit);
    }
};

// A content folder of two scenes; the first holds the service, as the game's does.
std::filesystem::path WriteContent(const std::string& name) {
    const auto root = std::filesystem::path(testing::TempDir()) / ("powerlane-" + name);
    // Clears what an earlier run or case left under the same name, so only the files written below
    // are there.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Scenes");
    std::filesystem::create_directories(root / "Sounds");
    // The order gives the build indices: First is 0 and Next is 1. The tests load scenes by these
    // numbers.
    std::ofstream(root / "build.json") << R"({"scenes": ["Scenes/First", "Scenes/Next"]})";
    std::ofstream(root / "Scenes/First.json")
        << R"({"name": "First", "objects": [{"name": "BuildSettings",
              "behaviours": [{"type": "BuildSettings", "testAds": true}]}]})";
    std::ofstream(root / "Scenes/Next.json")
        << R"({"name": "Next", "objects": [{"name": "Camera"}]})";
    // A tenth of a second of silence, 16-bit mono.
    const uint32_t rate = 8000, frames = 800, dataBytes = frames * 2;
    // The file name without its extension is the clip name that the LoadFirstScene test expects.
    // Binary mode keeps the bytes from being changed on platforms that translate line ends.
    std::ofstream wav(root / "Sounds/sound_1_mixkit_car_engine_start_1566.wav", std::ios::binary);
    // Writes the lowest byte first, as WAV requires: 8000 is 0x1F40, so put(8000, 4) writes 40 1F
    // 00 00.
    const auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            wav.put(static_cast<char>((v >> (8 * i)) & 0xff));
        }
    };
    wav << "RIFF";
    // The RIFF size counts everything after this field: 36 bytes of header plus 1600 of samples,
    // 1636 in all.
    put(36 + dataBytes, 4);
    wav << "WAVEfmt ";
    // In order: format block length, PCM, one channel, sample rate, bytes per second (8000 * 2 =
    // 16000), bytes per frame, bits per sample. A change of rate or sample width must be carried
    // through the derived fields.
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    wav << "data";
    put(dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        put(0, 2);
    }
    return root;
}

class BuildSettingsTest : public testing::Test {
protected:
    // Runs after the fixture's members are built, so the fixed time applies to what the test body
    // does, not to the making of the first world.
    void SetUp() override {
        std::tm stamp{};
        // tm counts years from 1900 and months from 0, so month 2 is March and the stamp reads
        // 03.07 in the expected lines.
        stamp.tm_year = 2024 - 1900;
        stamp.tm_mon = 2;
        stamp.tm_mday = 7;
        stamp.tm_hour = 9;
        stamp.tm_min = 5;
        stamp.tm_sec = 2;
        engine::WallClock::Fix(stamp);
    }
    void TearDown() override { engine::WallClock::Release(); }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            world->Step(kFrame);
        }
    }
    // Steps until the console holds the line; false if it never comes within `limit` frames.
    bool StepUntil(const std::string& line, int limit = 600) {
        // The console is checked before each step. A line already there costs no frame, and
        // otherwise stepping stops on the very frame that wrote it, which lets callers test what
        // has not happened yet on that frame. A matching line from earlier would end the wait at
        // once, so clear the capture between cases.
        for (int i = 0; i < limit && console.Count(line) == 0; ++i) {
            world->Step(kFrame);
        }
        return console.Count(line) > 0;
    }
    BuildSettings* AddService(bool testAds = true, std::string rewardedID = {},
                              std::string interstitialID = {}) {
        // The fields are filled in between BeginBuild and EndBuild because the service reads them
        // when it sets up. By the time this method returns it has already requested its ads, with
        // no frame stepped.
        world->BeginBuild();
        engine::Object* holder = world->CreateObject("BuildSettings");
        auto* service = holder->Add<BuildSettings>();
        service->testAds = testAds;
        service->rewardedID = std::move(rewardedID);
        service->interstitialID = std::move(interstitialID);
        world->EndBuild(holder);
        return service;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& line : console.Lines()) {
            texts.push_back(line.text);
        }
        return texts;
    }
    // The ad's placeholder is an object in the world, so finding it there means an ad is on
    // screen.
    bool ShowingAnAd() const { return world->Find(engine::LocalAdNetwork::kPlaceholderPath); }

    // The order of these four matters, since members are destroyed in reverse. The world goes
    // first, while the network its ads came from is still alive, and useNetwork needs network to
    // be built before it and to outlive it.
    engine::ConsoleCapture console;
    RecordingNetwork network;
    engine::ScopedAdNetwork useNetwork{network};
    std::unique_ptr<World> world = std::make_unique<World>();
};

}  // namespace

TEST_F(BuildSettingsTest, CreationSaysWhichUnitsItUsesAndLoadsBothAdsOnThem) {
    struct Case {
        bool testAds;
        std::string firstLine;
        std::string rewardedUnit;
        std::string interstitialUnit;
    };
    const std::vector<Case> cases = {
        {true, Big("Running with TEST AD ID !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"),
         kTestRewardedUnit, kTestInterstitialUnit},
        {false, "Running with REAL AD ID !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!", "local/rewarded",
         "local/interstitial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        // The new world is built before the assignment destroys the old one. The capture is
        // cleared only after that, so nothing written during the switch counts towards this case.
        world = std::make_unique<World>();
        engine::Console::ClearCaptured();
        network.rewardedUnits.clear();
        network.interstitialUnits.clear();

        // Both cases pass the same ids. With testAds set they must be ignored in favour of the
        // test units.
        AddService(c.testAds, "local/rewarded", "local/interstitial");
        // Comparing the whole list also proves the order of the lines and that no other line was
        // written.
        EXPECT_EQ(Texts(), (std::vector<std::string>{c.firstLine, Cyan("Loading rewarded Ad"),
                                                     Yellow("Loading Interstitial Ad")}));
        for (const auto& line : console.Lines()) {
            EXPECT_EQ(line.level, LogLevel::Warning) << line.text;
        }
        EXPECT_EQ(network.rewardedUnits, std::vector<std::string>{c.rewardedUnit});
        EXPECT_EQ(network.interstitialUnits, std::vector<std::string>{c.interstitialUnit});
    }
}

TEST_F(BuildSettingsTest, RewardedLoadSetsTheFlagAndRaisesTheEventOnlyOnceItHasLoaded) {
    BuildSettings* service = AddService();
    int raised = 0;
    // Subscribing after creation is early enough, as the load needs 60 frames to finish.
    service->rewardedAdLoaded.Subscribe([&] { ++raised; });

    Step(59);
    EXPECT_FALSE(service->RewardedAdLoadedFlag());
    EXPECT_EQ(raised, 0);
    Step(1);
    EXPECT_TRUE(service->RewardedAdLoadedFlag());
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(console.Count(Cyan("Rewarded Ad loaded")), 1);
    EXPECT_EQ(console.Count(Yellow("Int Ad loaded")), 1);
}

TEST_F(BuildSettingsTest, FailedLoadsAreLoggedWithTheNetworksMessageAndNotRetried) {
    struct Case {
        bool failToLoad;
        bool testAds;  // without test ads the scene gives no units here
        std::string message;
    };
    for (const Case& c : {Case{true, true, "No fill: the local ad network is set to serve no ads"},
                          Case{false, false, "The ad unit id is empty"}}) {
        SCOPED_TRACE(c.message);
        world = std::make_unique<World>();
        engine::Console::ClearCaptured();
        // Must come before AddService, which requests the ads at once. It is set in each case, so
        // the failure switched on by the first does not reach the second.
        network.local.SetSettings({.failToLoad = c.failToLoad});

        BuildSettings* service = AddService(c.testAds);
        // Ten seconds, ten times a normal load, so a retry would show up as a second loading line
        // in the counts below.
        Step(600);
        EXPECT_EQ(console.Count(Cyan("HandleRewardedAdFailedToLoad event received with message: " +
                                     c.message)),
                  1);
        EXPECT_EQ(
            console.Count(Yellow("HandleRewardedAdFailedToLoad Int event received with message: " +
                                 c.message)),
            1);
        EXPECT_EQ(console.Count(Cyan("Loading rewarded Ad")), 1);
        EXPECT_EQ(console.Count(Yellow("Loading Interstitial Ad")), 1);
        EXPECT_FALSE(service->RewardedAdLoadedFlag());
    }
}

TEST_F(BuildSettingsTest, RewardedCallbackRunsOnTheFrameAfterTheRewardNeverWithoutOne) {
    struct Case {
        const char* name;
        float timeScale;
        bool closeEarly;
    };
    for (const Case& c :
         {Case{"watched", 1.0f, false}, Case{"watched at time scale 0", 0.0f, false},
          Case{"closed early", 1.0f, true}}) {
        SCOPED_TRACE(c.name);
        world = std::make_unique<World>();
        // At time scale 0 the ad must still load in the same 60 frames and play to its reward, so
        // neither may depend on scaled time.
        world->time().timeScale = c.timeScale;
        engine::Console::ClearCaptured();
        BuildSettings* service = AddService();
        int calls = 0;
        const auto callback = [&] { ++calls; };

        // Half of the load time, so the first press finds no ad. The 30 frames after it complete
        // the 60.
        Step(30);
        const size_t linesBefore = console.Lines().size();
        service->ShowRewardedAd(callback);
        EXPECT_EQ(console.Lines().size(), linesBefore) << "a press while loading says nothing";
        EXPECT_FALSE(service->rewardedCallback) << "and keeps no callback";
        Step(30);
        ASSERT_TRUE(service->RewardedAdLoadedFlag());
        EXPECT_FALSE(ShowingAnAd());

        service->ShowRewardedAd(callback);
        EXPECT_TRUE(ShowingAnAd());
        ASSERT_TRUE(StepUntil(Cyan("HandleRewardedAdOpening event received")));
        if (c.closeEarly) {
            world->Find(engine::LocalAdNetwork::kCloseButtonPath)->Get<engine::Button>()->Click();
            ASSERT_TRUE(StepUntil(Cyan("HandleRewardedAdClosed event received")));
            // Four more seconds in which a late reward or callback would appear.
            Step(240);
            EXPECT_EQ(calls, 0);
            EXPECT_EQ(console.Count(Cyan(" RewardedAds.OnEarnReward")), 0);
            continue;
        }
        ASSERT_TRUE(StepUntil(Cyan(" RewardedAds.OnEarnReward")));
        EXPECT_EQ(calls, 0) << "the callback waits for the service's next frame";
        EXPECT_FALSE(service->RewardedAdLoadedFlag());
        EXPECT_EQ(console.Count(Cyan("HandleRewardedAdClosed event received")), 1);
        // The reward line and the callback are one frame apart: StepUntil stopped on the frame of
        // the line, and this step is the one that runs the callback.
        Step(1);
        EXPECT_EQ(calls, 1);
        // Two seconds, enough for the replacement ad to load and for a second call of the callback
        // to show itself.
        Step(120);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(service->RewardedAdLoadedFlag()) << "the renewed ad has loaded";
        // One line from the first load and one from the renewal, as the capture was cleared when
        // the case began.
        EXPECT_EQ(console.Count(Cyan("Rewarded Ad loaded")), 2)
            << "only the renewed ad reports, not the one it replaced";
    }
}

TEST_F(BuildSettingsTest, InterstitialCallbackRunsOnTheFrameAfterTheAdIsOver) {
    struct Case {
        const char* name;
        int framesBefore;
        std::string overLine;
    };
    // With 0 frames before the call nothing has loaded, yet the callback must still run, so a
    // caller waiting on it is never stuck. With 60 the ad is shown and the callback follows its
    // closing.
    for (const Case& c : {Case{"none loaded", 0, Yellow(" Interstitial AD is not loaded !!!")},
                          Case{"shown and closed", 60, Yellow("Int event received")}}) {
        SCOPED_TRACE(c.name);
        world = std::make_unique<World>();
        engine::Console::ClearCaptured();
        BuildSettings* service = AddService();
        int calls = 0;
        Step(c.framesBefore);

        service->ShowIntAd([&] { ++calls; });
        ASSERT_TRUE(StepUntil(c.overLine));
        EXPECT_EQ(calls, 0);
        Step(1);
        EXPECT_EQ(calls, 1);
        Step(120);
        EXPECT_EQ(calls, 1);
    }
    // The capture is cleared at the start of each case, so these two counts cover only the last
    // one, where an ad was shown. Reordering the cases would break them.
    EXPECT_EQ(console.Count(Yellow(" Interstitial AD is not loaded !!!")), 0)
        << "a loaded interstitial is shown, not reported missing";
    EXPECT_EQ(console.Count(Yellow("Loading Interstitial Ad")), 2) << "reloaded once closed";
}

// A copy in a reloaded first scene is condemned at once: it requests no ads and writes no line.
TEST_F(BuildSettingsTest, CopyInAReloadedFirstSceneDoesNothingAndLeavesTheFirstInCharge) {
    // Lets the scene loader create a BuildSettings from the type name in First.json.
    RegisterShellTypes(engine::TypeRegistry::Global());
    world = std::make_unique<World>(WriteContent("reload"));
    world->LoadSceneNow(0);
    BuildSettings* first = BuildSettings::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->testAds) << "the scene's value reached the service before it set up";
    Step(60);
    ASSERT_TRUE(first->RewardedAdLoadedFlag());

    const size_t linesBefore = console.Lines().size();
    // Only queues the load. The step after it brings in the scene with its copy of the service,
    // and the first service must survive the change.
    world->LoadScene(0);
    Step(1);
    EXPECT_EQ(network.rewardedUnits.size(), 1u) << "the copy requested a rewarded ad";
    EXPECT_EQ(network.interstitialUnits.size(), 1u) << "the copy requested an interstitial";
    EXPECT_EQ(console.Lines().size(), linesBefore) << console.Lines().back().text;
    EXPECT_EQ(BuildSettings::Instance(), first);

    // The copy is gone after one further frame, so the search must find the first service alone.
    Step(1);
    std::vector<BuildSettings*> copies;
    world->FindObjectsOfType(copies);
    EXPECT_EQ(copies.size(), 1u) << "the copy is still there";
    // Twice the load time, so ads requested by the copy would have reported by now.
    Step(120);
    EXPECT_EQ(BuildSettings::Instance(), first);
    EXPECT_TRUE(first->RewardedAdLoadedFlag());
    EXPECT_TRUE(first->rewardedAd->IsLoaded());
    EXPECT_EQ(console.Count(Cyan("Rewarded Ad loaded")), 1)
        << "the copy's ads went with it, unheard";
    first->ShowRewardedAd();
    EXPECT_TRUE(ShowingAnAd());
}

TEST_F(BuildSettingsTest, LoadFirstScenePlaysTheEngineStartThenLoadsBuildIndexOne) {
    RegisterShellTypes(engine::TypeRegistry::Global());
    for (const bool withSoundManager : {true, false}) {
        SCOPED_TRACE(withSoundManager ? "with a sound manager" : "without one");
        // The content folder is rewritten and the new world built while the previous case's world
        // still exists. Only then is the old one destroyed, before the scene is loaded.
        world = std::make_unique<World>(WriteContent("first-scene"));
        world->LoadSceneNow(0);
        engine::AudioSource* effects = nullptr;
        if (withSoundManager) {
            world->BeginBuild();
            engine::Object* holder = world->CreateObject("SoundManager");
            for (int i = 0; i < 4; ++i) {
                auto* source = holder->Add<engine::AudioSource>();
                // Keeps the second of the four sources, the one on which the engine start is
                // expected to play. Without a sound manager effects stays null, the sound checks
                // are skipped and the scene must load all the same.
                effects = i == 1 ? source : effects;
            }
            holder->Add<SoundManager>();
            world->EndBuild(holder);
            // Gives the sound manager a frame before the service asks it to play.
            Step(1);
        }
        BuildSettings* service = BuildSettings::Instance();
        ASSERT_NE(service, nullptr);

        service->LoadFirstScene();
        if (effects) {
            ASSERT_NE(effects->clip, nullptr);
            EXPECT_EQ(effects->clip->name, "sound_1_mixkit_car_engine_start_1566");
            EXPECT_TRUE(effects->isPlaying());
        }
        EXPECT_EQ(world->activeSceneBuildIndex(), 0) << "the load waits for the frame's end";
        Step(1);
        EXPECT_EQ(world->activeSceneBuildIndex(), 1);
        EXPECT_EQ(BuildSettings::Instance(), service) << "the service travels with the game";
    }
}
