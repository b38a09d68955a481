#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Session.h"
#include "engine/Console.h"
#include "engine/Object.h"
#include "engine/Platform.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/backend/NullAudioDevice.h"
#include "screen/Pixels.h"
#include "screen/ScreenFixture.h"

using namespace screen_test;
using engine::Vec2;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// The menus and the run's screens as the program shows them, reached by taps.
class ShellScreenTest : public ScreenTest {
protected:
    void Start(int scene, const std::string& prefsText = "") {
        powerlane::RunOptions options;
        options.scene = scene;
        options.seed = 1;
        options.noAds = true;
        options.content = POWERLANE_TEST_CONTENT_DIR;
        options.generated = POWERLANE_TEST_GENERATED_DIR;
        options.prefs =
            std::filesystem::path(testing::TempDir()) /
            (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
             ".prefs.json");
        std::filesystem::remove(*options.prefs);
        if (!prefsText.empty()) {
            std::ofstream(*options.prefs) << prefsText;
        }
        Resize(world_, kWidth, kHeight);
        session_.reset();  // one game at a time: a session lets go of the devices when it ends
        session_ = std::make_unique<powerlane::Session>(options, audio_, *renderer_);
        world().input().SetScreenSize({kWidth, kHeight});
        Frames(30);
    }
    engine::World& world() { return session_->world(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            session_->Frame(kFrame);
        }
    }
    template <typename T = engine::Widget>
    T& Get(const std::string& path) {
        engine::Object* o = world().Find(path);
        EXPECT_TRUE(o) << path << " is not on the screen";
        T* t = o ? o->Get<T>() : nullptr;
        if (!t) {
            static T none;
            return none;
        }
        return *t;
    }
    void Tap(const std::string& path) {
        const Vec2 at = Get(path).Rect().center();
        world().input().TouchDown(8, at);
        Frames(1);
        world().input().TouchUp(8);
        Frames(2);
    }

    // The label is drawn: the frame differs where it stands once it is hidden.
    void ExpectText(const engine::FramePixels& frame, const std::string& path,
                    const std::string& words) {
        auto& label = Get<engine::Text>(path);
        EXPECT_EQ(label.text, words);
        const engine::ScreenRect rect = label.Rect();
        label.SetEnabled(false);
        const engine::FramePixels bare = Redraw(world());
        label.SetEnabled(true);
        const Vec2 size = rect.size();
        EXPECT_GT(Changed(frame, bare, rect.min, rect.max), static_cast<int>(size.y * 2))
            << "\"" << words << "\" is not drawn at " << rect.min.x << "," << rect.min.y;
    }
    // The button's face colour fills most of its middle, and its label is drawn on it.
    void ExpectButton(const engine::FramePixels& frame, const std::string& path,
                      bool enabled = true) {
        const auto& button = Get<engine::Button>(path);
        const engine::ScreenRect rect = button.Rect();
        const Vec2 inner = rect.size() * 0.3f;
        const Vec2 min = rect.min + inner * 0.5f, max = rect.max - inner * 0.5f;
        const int area = static_cast<int>((max.x - min.x) * (max.y - min.y));
        const int face = Matching(frame, min, max, Of(button.color), 30.0f);
        if (enabled) {
            EXPECT_GT(face, area / 3) << path << " does not show its face";
        } else {
            EXPECT_LT(face, area / 10) << path << " looks pressable";
        }
        if (!enabled) {
            return;
        }
        const int ink = Matching(frame, min, max, {20, 20, 20}, 60.0f) +
                        Matching(frame, min, max, {255, 255, 255}, 60.0f);
        EXPECT_GT(ink, 10) << path << " shows no label";
    }

    engine::World world_;
    engine::NullAudioDevice audio_;
    std::unique_ptr<powerlane::Session> session_;
};

const std::string kSettingsButton = "Managers/GameSettings/SettingsButton";
const std::string kPanel = "Managers/GameSettings/SettingsScreen";

}  // namespace

TEST_F(ShellScreenTest, StartScreenShowsTitleShowcaseAndItsButtons) {
    Start(0);
    const engine::FramePixels frame = Picture("start_540x960");
    ExpectText(frame, "Canvas/Title", "POWERLANE");
    ExpectText(frame, "Canvas/Version", "ver. " + std::to_string(engine::Platform::VersionCode()));
    ExpectButton(frame, "Canvas/StartButton");
    ExpectButton(frame, kSettingsButton);
    ExpectButton(frame, "Canvas/ShowcaseButtons/PreviousCar");
    ExpectButton(frame, "Canvas/ShowcaseButtons/NextCar");
    // The showcase: the level-2 car's pale body between the arrows.
    const int body = Matching(frame, {120, 330}, {420, 530}, {232, 228, 218}, 70.0f);
    EXPECT_GT(body, 3000) << "no car on the turntable";

    Tap("Canvas/ShowcaseButtons/NextCar");
    const engine::FramePixels next = Picture("showcase_car4_540x960");
    EXPECT_GT(Matching(next, {120, 330}, {420, 530}, {245, 213, 71}, 70.0f), 3000)
        << "the next model is the yellow 4";
}

TEST_F(ShellScreenTest, SettingsPanelShowsItsControlsOverADimmedScreen) {
    Start(0);
    Tap(kSettingsButton);
    const engine::FramePixels frame = Picture("settings_540x960");
    ExpectText(frame, kPanel + "/Title", "Settings");
    ExpectText(frame, kPanel + "/MusicLabel", "Music");
    ExpectButton(frame, kPanel + "/CloseButton");
    const auto& panel = Get<engine::Image>(kPanel + "/Panel");
    const engine::ScreenRect r = panel.Rect();
    EXPECT_GT(Matching(frame, r.min, {r.max.x, r.min.y + 20}, Of(panel.color), 20.0f), 100);
    // The start button lies dimmed under the panel's backdrop.
    const Vec2 start = Get("Canvas/StartButton").Rect().center();
    EXPECT_LT(Luminance(At(frame, start + Vec2(0, 30))), 100.0f);
}

TEST_F(ShellScreenTest, SelectionShowsAnOpenMapAndALockedOne) {
    Start(1);
    const engine::FramePixels open = Picture("selection_open_540x960");
    ExpectText(open, "Canvas/Title", "Choose a map");
    ExpectText(open, "Canvas/Card/Name", "Country Road");
    ExpectButton(open, "Canvas/PlayButton");
    ExpectButton(open, "Canvas/PreviousMap");
    ExpectButton(open, "Canvas/NextMap");
    ExpectButton(open, "Canvas/BackButton");
    // The preview the build drew from the map: its road, not the image's plain white.
    const engine::ScreenRect preview = Get("Canvas/Card/Preview").Rect();
    const Vec2 size = preview.size();
    const int area = static_cast<int>(size.x * size.y);
    EXPECT_LT(Matching(open, preview.min, preview.max, {255, 255, 255}, 20.0f), area / 10)
        << "the card shows no preview";
    EXPECT_GT(Matching(open, preview.min, preview.max, {58, 58, 64}, 40.0f), area / 10)
        << "the preview shows no road";

    Tap("Canvas/NextMap");
    const engine::FramePixels locked = Picture("selection_locked_540x960");
    ExpectText(locked, "Canvas/Card/Name", "Suburbs");
    ExpectText(locked, "Canvas/Card/Preview/LockOverlay/Locked", "Locked");
    ExpectButton(locked, "Canvas/PlayButton", false);
    // The name is grey, not white.
    const engine::ScreenRect name = Get("Canvas/Card/Name").Rect();
    EXPECT_EQ(Matching(locked, name.min, name.max, {255, 255, 255}, 25.0f), 0);
    EXPECT_GT(Matching(locked, name.min, name.max, {128, 128, 128}, 30.0f), 50);
}

// A picture that is not there leaves its image's plain colour, and says so once.
TEST_F(ShellScreenTest, MissingPictureShowsThePlainColour) {
    Start(1);
    engine::ConsoleCapture console;
    auto& preview = Get<engine::Image>("Canvas/Card/Preview");
    preview.picture = "Previews/NoSuchMap";
    Frames(3);
    const engine::FramePixels frame = Redraw(world());
    const engine::ScreenRect r = preview.Rect();
    const int area = static_cast<int>(r.size().x * r.size().y);
    EXPECT_GT(Matching(frame, r.min, r.max, Of(preview.color), 20.0f), area * 9 / 10);
    EXPECT_EQ(console.Count("Picture Previews/NoSuchMap could not be read; its image shows a "
                            "plain colour"),
              1);
}

TEST_F(ShellScreenTest, PauseMenuShowsItsFourButtons) {
    Start(2);
    Tap("Canvas/PauseButton");
    const engine::FramePixels frame = Picture("pause_540x960");
    ExpectText(frame, "Canvas/PauseScreen/Title", "Paused");
    for (const char* button : {"ResumeButton", "RestartButton", "SettingsButton", "MenuButton"}) {
        ExpectButton(frame, std::string("Canvas/PauseScreen/") + button);
    }
}

TEST_F(ShellScreenTest, EndScreensShowTheirTitlesAndButtons) {
    const struct {
        int scene;
        const char* screen;
        const char* title;
        std::vector<const char*> buttons;
        const char* shot;
    } cases[] = {
        {2,
         "MissionAccomplishedScreen",
         "Map complete!",
         {"NextButton", "RestartButton", "MenuButton"},
         "won_540x960"},
        {9,
         "GamePassedScreen",
         "You beat every map!",
         {"RestartButton", "MenuButton"},
         "passed_540x960"},
        {2, "GameOverScreen", "Game over", {"RestartButton", "MenuButton"}, "lost_540x960"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        Start(c.scene);
        const std::string screen = std::string("Canvas/") + c.screen;
        if (std::string(c.screen) == "GameOverScreen") {
            // The car left alone runs into the traffic; the defeat screen fades in over 3 s.
            for (int i = 0; i < 60 * 120 && !world().Find(screen); ++i) {
                Frames(1);
            }
            Frames(200);
        } else {
            world().input().TapKey(engine::Key::N);
            for (int i = 0; i < 60 * 20 && !world().Find(screen); ++i) {
                Frames(1);
            }
        }
        ASSERT_TRUE(world().Find(screen)) << "never shown";
        const engine::FramePixels frame = Picture(c.shot);
        ExpectText(frame, screen + "/Title", c.title);
        for (const char* button : c.buttons) {
            ExpectButton(frame, screen + "/" + button);
        }
    }
}
