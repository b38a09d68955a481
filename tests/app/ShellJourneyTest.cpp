/*
 * Plays the game through a real session with a null audio device and a null renderer, stepping
 * frames by hand and tapping widgets found by their path. A helper class owns the session and
 * turns taps, waits and card readings into frames of fixed length. The test wins one map with the
 * autopilot, checks which maps are open, then builds a second session on the same preferences file
 * to see that the progress was kept.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/RunProgram.h"
#include "app/Session.h"
#include "engine/Object.h"
#include "engine/Preferences.h"
#include "engine/Renderer.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/backend/NullAudioDevice.h"
#include "shell/MapAssetChanger.h"

namespace {

// Sixty of these steps make one second of game time, so limits given in frames do not depend on
// how fast the test machine is.
constexpr float kFrame = 1.0f / 60.0f;

// The program as a player meets it: one session from the start screen, the autopilot at the
// wheel once a map runs, and taps on what the screens show.
class Player {
public:
    explicit Player(const std::filesystem::path& prefs, bool autopilot = true) {
        powerlane::RunOptions options;
        options.headless = true;
        options.content = POWERLANE_TEST_CONTENT_DIR;
        options.generated = POWERLANE_TEST_GENERATED_DIR;
        options.prefs = prefs;
        options.seed = 7;
        options.autopilot = autopilot;
        session = std::make_unique<powerlane::Session>(options, audio, renderer);
        Frames(1);
    }

    engine::World& world() { return session->world(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            session->Frame(kFrame);
        }
    }
    engine::Object* Find(const std::string& path) { return world().Find(path); }
    bool Shown(const std::string& path) { return Find(path) != nullptr; }
    // The touch is held for one frame, so the game sees a press before the release, and two more
    // frames run before the caller looks at the result. A missing widget fails the test but only
    // returns from here; the caller carries on.
    void Tap(const std::string& path) {
        engine::Object* o = Find(path);
        ASSERT_TRUE(o) << path << " is not on the screen";
        const engine::Vec2 at = o->Get<engine::Widget>()->Rect().center();
        world().input().TouchDown(9, at);
        Frames(1);
        world().input().TouchUp(9);
        Frames(2);
    }
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame.
    template <typename Condition>
    bool FramesUntil(Condition condition, int limit) {
        for (int i = 0; i < limit && !condition(); ++i) {
            Frames(1);
        }
        return condition();
    }
    int scene() { return world().activeSceneBuildIndex(); }

    // The map on the selection's card: its name, whether it is locked, grey and playable.
    struct Card {
        std::string name;
        bool locked, grey, playable;
    };
    // Moves only forward, so going from card 7 to card 0 relies on the selection wrapping round.
    // The card stays selected afterwards, and PlayButton then acts on it.
    Card CardOf(int index) {
        const auto* changer = Find("MapSelection")->Get<MapAssetChanger>();
        while (changer->currentIndex != index) {
            Tap("Canvas/NextMap");
        }
        const auto* name = Find("Canvas/Card/Name")->Get<engine::Text>();
        return {name->text, Shown("Canvas/Card/Preview/LockOverlay"),
                name->color == engine::Color{0.5f, 0.5f, 0.5f, 1.0f},
                Find("Canvas/PlayButton")->Get<engine::Button>()->interactable};
    }
    // With open = 2, cards 0 and 1 must be playable and 2 to 7 locked and grey. It leaves card 7
    // selected.
    void ExpectOnlyFirstMapsOpen(int open) {
        for (int i = 0; i < 8; ++i) {
            const Card card = CardOf(i);
            EXPECT_EQ(card.locked, i >= open) << card.name;
            EXPECT_EQ(card.grey, i >= open) << card.name;
            EXPECT_EQ(card.playable, i < open) << card.name;
        }
    }

    // Declared before the session, so they are destroyed after it.
    engine::NullAudioDevice audio;
    engine::NullRenderer renderer;
    std::unique_ptr<powerlane::Session> session;
};

}  // namespace

// Launch, start, pick the first map, let the autopilot win it, go on to the next map, then back
// to the selection: the second map is open and the rest locked, also after the program starts
// again.
TEST(ShellJourneyTest, WinningTheFirstMapOpensTheSecondForGood) {
    app_test::TempDir dir;
    const auto prefs = dir.path() / "prefs.json";
    {
        // The block ends this session before the second one opens the same file.
        Player player(prefs);
        ASSERT_EQ(player.scene(), 0);
        player.Tap("Canvas/StartButton");
        ASSERT_EQ(player.scene(), 1);
        player.ExpectOnlyFirstMapsOpen(1);
        // Called only to bring the first map's card back.
        player.CardOf(0);
        player.Tap("Canvas/PlayButton");
        ASSERT_TRUE(player.Shown("Canvas/ControlsHint")) << "no controls card before the first map";
        player.Tap("Canvas/ControlsHint");
        ASSERT_EQ(player.scene(), 2);

        // 36000 frames, ten minutes of game time.
        ASSERT_TRUE(player.FramesUntil(
            [&] { return player.Shown("Canvas/MissionAccomplishedScreen"); }, 60 * 600))
            << "the autopilot did not win the first map";
        player.Tap("Canvas/MissionAccomplishedScreen/NextButton");
        ASSERT_EQ(player.scene(), 3);
        player.Frames(60);
        player.Tap("Canvas/PauseButton");
        player.Tap("Canvas/PauseScreen/MenuButton");
        ASSERT_EQ(player.scene(), 0);
        player.Tap("Canvas/StartButton");
        ASSERT_EQ(player.scene(), 1);
        player.ExpectOnlyFirstMapsOpen(2);
        EXPECT_EQ(player.CardOf(0).name, "Country Road");
        EXPECT_EQ(player.Find("Canvas/Card/Best")->Get<engine::Text>()->text, "Best: 2048");
    }
    Player again(prefs, false);
    again.Tap("Canvas/StartButton");
    ASSERT_EQ(again.scene(), 1);
    again.ExpectOnlyFirstMapsOpen(2);
    // Card 1 leads to scene 3, as card 0 led to scene 2.
    again.CardOf(1);
    again.Tap("Canvas/PlayButton");
    EXPECT_FALSE(again.Shown("Canvas/ControlsHint")) << "the controls card came twice";
    EXPECT_EQ(again.scene(), 3);
}
