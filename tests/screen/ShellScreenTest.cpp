/*
 * Plays real game sessions frame by frame, reaches screens by taps, keys or a forced collision,
 * and checks what is drawn and laid out there. Start builds a session at a scene number, Frames
 * steps it, and Picture or Redraw from the base fixture gives the pixels that the Expect helpers
 * compare with the live widgets. The pixel checks run at 540 by 960. The layout suite instead
 * walks to one screen per parameter, resizes the running session through a table of shapes and
 * measures widget rectangles and text. Nothing can be looked up or stepped before Start, because
 * world() and Frames go straight to the session.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Session.h"
#include "engine/Console.h"
#include "engine/Object.h"
#include "engine/Platform.h"
#include "engine/Preferences.h"
#include "engine/TextLayout.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/backend/NullAudioDevice.h"
#include "engine/backend/TextAtlas.h"
#include "run/GameManager.h"
#include "screen/Pixels.h"
#include "screen/ScreenFixture.h"

using namespace screen_test;
using engine::Vec2;

namespace {

// The fixed sample regions in the tests below, such as the showcase's 120 to 420 across, are in
// pixels of this size.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

// The menus and the run's screens as the program shows them, reached by taps.
class ShellScreenTest : public ScreenTest {
protected:
    // Replaces the running session, so one test can call it several times. Preferences are written
    // before the session is built, and an empty prefsText leaves no file at all. The 30 frames at
    // the end are half a second of game time, which tests that count seconds must include.
    void Start(int scene, const std::string& prefsText = "", bool ads = false) {
        powerlane::RunOptions options;
        options.scene = scene;
        options.seed = 1;
        options.noAds = !ads;
        options.content = POWERLANE_TEST_CONTENT_DIR;
        options.generated = POWERLANE_TEST_GENERATED_DIR;
        // A parameterised test's name has a slash in it.
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // The file is named after the test, so cases run side by side do not read each other's
        // preferences.
        options.prefs = std::filesystem::path(testing::TempDir()) / (name + ".prefs.json");
        // A file left by an earlier run, or by an earlier Start in this test, would otherwise
        // carry its settings into this session.
        std::filesystem::remove(*options.prefs);
        if (!prefsText.empty()) {
            std::ofstream(*options.prefs) << prefsText;
        }
        // No session need exist yet, so the fixture's spare world takes the input size here while
        // the drawing target gets its real size. The session's own world is told the same size
        // once it is built.
        Resize(world_, kWidth, kHeight);
        session_.reset();  // one game at a time: a session lets go of the devices when it ends
        // The right-hand side runs before the assignment frees the old value, so without the reset
        // above two sessions would be alive together.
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
    // Gives a reference in every case, so callers need no null check: a missing object is recorded
    // as a failure, and the caller carries on with a default T. That default is static, one for
    // each T, so changes made to it last for the rest of the process.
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
    // Presses the widget's centre, taken before the touch begins. The press and the release have a
    // frame between them, and two more frames pass before the caller looks at the result. A
    // running game therefore moves on three frames with each tap.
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
        // Besides comparing the string, this redraws the world without the label and counts the
        // pixels that changed inside its rectangle. No frame may be stepped between taking the
        // picture and this call, or movement behind the label would count as its letters.
        auto& label = Get<engine::Text>(path);
        EXPECT_EQ(label.text, words);
        const engine::ScreenRect rect = label.Rect();
        // The label is hidden for one redraw only and shown again before any pixel check, so a
        // failed expectation cannot leave it hidden for the checks that follow.
        label.SetEnabled(false);
        const engine::FramePixels bare = Redraw(world());
        label.SetEnabled(true);
        const Vec2 size = rect.size();
        // The bound grows with the label's height: one 40 pixels tall must change more than 80
        // pixels.
        EXPECT_GT(Changed(frame, bare, rect.min, rect.max), static_cast<int>(size.y * 2))
            << "\"" << words << "\" is not drawn at " << rect.min.x << "," << rect.min.y;
    }
    // The button's face colour fills most of its middle, and its label is drawn on it.
    void ExpectButton(const engine::FramePixels& frame, const std::string& path,
                      bool enabled = true) {
        // An enabled button must show both its face colour and a label; a disabled one must mostly
        // lack the face colour, and its label is not looked at.
        const auto& button = Get<engine::Button>(path);
        const engine::ScreenRect rect = button.Rect();
        // Cuts 15% off each side, which keeps edges and corners out of the count. A 200 by 100
        // button gives an inner of 60 by 30 and a region of 140 by 70, so an area of 9800: enabled
        // needs more than 3266 face pixels, disabled fewer than 980.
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
        // Dark and white pixels are added together, so the check holds for either label colour.
        const int ink = Matching(frame, min, max, {20, 20, 20}, 60.0f) +
                        Matching(frame, min, max, {255, 255, 255}, 60.0f);
        EXPECT_GT(ink, 10) << path << " shows no label";
    }

    // Used only in Start, to size the target before there is a session; the game itself runs in
    // the session's world.
    engine::World world_;
    engine::NullAudioDevice audio_;
    // Declared after audio_, which it is built with, so it is destroyed first.
    std::unique_ptr<powerlane::Session> session_;
};

const std::string kSettingsButton = "Managers/GameSettings/SettingsButton";
const std::string kPanel = "Managers/GameSettings/SettingsScreen";

}  // namespace

TEST_F(ShellScreenTest, StartScreenShowsTitleShowcaseAndItsButtons) {
    Start(0);
    // The checks below share this one picture. The turntable does not disturb them, because the
    // redraws inside ExpectText do not step the world.
    const engine::FramePixels frame = Picture("start_540x960");
    ExpectText(frame, "Canvas/Title", "POWERLANE");
    ExpectText(frame, "Canvas/Version", "ver. " + std::to_string(engine::Platform::VersionCode()));
    ExpectButton(frame, "Canvas/StartButton");
    ExpectButton(frame, kSettingsButton);
    ExpectButton(frame, "Canvas/ShowcaseButtons/PreviousCar");
    ExpectButton(frame, "Canvas/ShowcaseButtons/NextCar");
    // The showcase: the level-2 car's pale body between the arrows.
    const int body = Matching(frame, {120, 330}, {420, 530}, {232, 228, 218}, 70.0f);
    // The region is 300 by 200, or 60,000 pixels, so the car's body colour must fill more than a
    // twentieth of it.
    EXPECT_GT(body, 3000) << "no car on the turntable";

    Tap("Canvas/ShowcaseButtons/NextCar");
    const engine::FramePixels next = Picture("showcase_car4_540x960");
    EXPECT_GT(Matching(next, {120, 330}, {420, 530}, {245, 213, 71}, 70.0f), 3000)
        << "the next model is the yellow 4";
}

// The page makes its renderer before its content is in: the text shows nothing until the font
// is read, and then what a renderer made with the font shows.
TEST_F(ShellScreenTest, RendererMadeBeforeItsFontDrawsTheTextOnceTheFontIsRead) {
    Start(0);
    // The world is not stepped in this test after Start, so this rectangle and the title under it
    // are the same for both renderers.
    const engine::ScreenRect title = Get<engine::Text>("Canvas/Title").Rect();
    const auto white = [&](const engine::FramePixels& frame) {
        return Matching(frame, title.min, title.max, {255, 255, 255}, 40.0f);
    };
    // The fixture's renderer already has its font, so its count of white pixels is the reference
    // for the late one. Asserting that it is large keeps the later comparisons from passing on an
    // empty title.
    const int drawn = white(Redraw(world()));
    ASSERT_GT(drawn, 500) << "the title is drawn";

    // A local, so its GL objects are gone before TearDown counts the ones still alive.
    engine::GlesRenderer late(POWERLANE_TEST_CONTENT_DIR, POWERLANE_TEST_GENERATED_DIR,
                              engine::GlesRenderer::FontLater{});
    engine::FramePixels frame;
    late.Render(world());
    ASSERT_TRUE(late.ReadFrame(frame));
    // Bounds are a twentieth of the reference: with 1000 white pixels drawn, fewer than 50 may
    // show before the font is read, and 950 to 1050 must show after it.
    EXPECT_LT(white(frame), drawn / 20) << "no letters before the font";
    late.ReadFont();
    late.Render(world());
    ASSERT_TRUE(late.ReadFrame(frame));
    EXPECT_NEAR(white(frame), drawn, drawn / 20) << "the same title once it is read";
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
    // Looks at a strip 20 pixels high along the panel's min.y edge, enough to show that the panel
    // itself is drawn behind its controls.
    EXPECT_GT(Matching(frame, r.min, {r.max.x, r.min.y + 20}, Of(panel.color), 20.0f), 100);
    // The start button lies dimmed under the panel's backdrop.
    const Vec2 start = Get("Canvas/StartButton").Rect().center();
    EXPECT_LT(Luminance(At(frame, start + Vec2(0, 30))), 100.0f);
}

TEST_F(ShellScreenTest, SelectionShowsAnOpenMapAndALockedOne) {
    // No preferences are passed, so this is a first-time player's selection: the first map is open
    // and the next one locked.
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
    // Both bounds are a tenth of the preview's area. A 200 by 150 preview must have fewer than
    // 3000 white pixels and more than 3000 in the road's colour.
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
    // The count must be exactly zero, so a single white pixel in the name's rectangle fails; the
    // grey count after it shows that the name is drawn at all.
    EXPECT_EQ(Matching(locked, name.min, name.max, {255, 255, 255}, 25.0f), 0);
    EXPECT_GT(Matching(locked, name.min, name.max, {128, 128, 128}, 30.0f), 50);
}

// A picture that is not there leaves its image's plain colour, and says so once.
TEST_F(ShellScreenTest, MissingPictureShowsThePlainColour) {
    Start(1);
    // Capturing starts before the picture's name is changed, so the message from the first failed
    // read is caught.
    engine::ConsoleCapture console;
    auto& preview = Get<engine::Image>("Canvas/Card/Preview");
    preview.picture = "Previews/NoSuchMap";
    // Three stepped frames and the redraw after them meet the missing picture four times, which is
    // what makes the count of one message below meaningful.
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
    // Each row gives the scene to start in, the screen expected at the end, and what must be on
    // it. The screen's name also decides how the end is reached: by waiting for a crash for
    // GameOverScreen, by the N key for the others.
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
        // A new session for each row, so no row inherits the state in which the last one ended.
        Start(c.scene);
        const std::string screen = std::string("Canvas/") + c.screen;
        if (std::string(c.screen) == "GameOverScreen") {
            // The car left alone runs into the traffic; the defeat screen fades in over 3 s.
            for (int i = 0; i < 60 * 120 && !world().Find(screen); ++i) {
                Frames(1);
            }
            // 200 frames are about 3.3 seconds, just past the end of the fade; colours sampled
            // earlier would be blended with what lies behind.
            Frames(200);
        } else {
            world().input().TapKey(engine::Key::N);
            // Gives up after 1200 frames, 20 seconds of game time, so a screen that never comes
            // ends in a failed assertion and not in an endless loop.
            for (int i = 0; i < 60 * 20 && !world().Find(screen); ++i) {
                Frames(1);
            }
        }
        // A failure here ends the whole test, rows still to come included.
        ASSERT_TRUE(world().Find(screen)) << "never shown";
        const engine::FramePixels frame = Picture(c.shot);
        ExpectText(frame, screen + "/Title", c.title);
        for (const char* button : c.buttons) {
            ExpectButton(frame, screen + "/" + button);
        }
    }
}

namespace {

// The shapes a player holds: phones upright and sideways, a tablet, the desktop window's default
// and a wide desktop window.
const struct Shape {
    // The small-interface pass takes entries 0 and 3 by index, the narrowest shape and the lowest
    // one, so a shape added before them would change what that pass checks. The name also goes
    // into the shot's file name.
    const char* name;
    int width, height;
} kShapes[] = {{"360x640", 360, 640},  {"390x844", 390, 844},   {"412x915", 412, 915},
               {"844x390", 844, 390},  {"768x1024", 768, 1024}, {"540x960", 540, 960},
               {"1280x720", 1280, 720}};

// Text a player reads to know what to do: 14 at least, where other text is 12.
const std::set<std::string> kInstructions{"Message", "Goal",     "Dismiss",
                                          "Hint",    "Question", "TiltUnavailable"};

// Applies to the shorter side, so a control 200 wide and 40 tall fails.
constexpr float kSmallestTarget = 44.0f;
// Needed along one axis only: neighbours in a row may share the same height range.
constexpr float kTargetGap = 8.0f;

// One parameter of the layout suite: a name, and the steps that bring a fresh fixture to the
// screen to be measured. The name becomes part of the test's name and its shots' file names, so it
// must be unique and hold only letters, digits and underscores.
struct Walk {
    const char* name;
    std::function<void(class LayoutTest&)> reach;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in Walk's namespace.
void PrintTo(const Walk& walk, std::ostream* out) {
    *out << walk.name;
}

// The using-declarations make protected helpers public, because the walks are plain lambdas
// outside the class and could not call them otherwise.
class LayoutTest : public ShellScreenTest, public testing::WithParamInterface<Walk> {
public:
    using ShellScreenTest::Frames;
    using ShellScreenTest::Get;
    using ShellScreenTest::Start;
    using ShellScreenTest::Tap;
    using ShellScreenTest::world;
    // Runs until the widget shows, at most `seconds` of frames.
    void Until(const std::string& path, float seconds) {
        // Runs no frame if the widget is already there; 20 seconds allow up to 1200. The assertion
        // after the loop returns from this function only, so the caller goes on after a failure.
        for (int i = 0; i < static_cast<int>(seconds * 60) && !world().Find(path); ++i) {
            Frames(1);
        }
        ASSERT_TRUE(world().Find(path)) << path << " never showed";
    }
    // Forces a defeat without waiting for traffic: after three seconds of play it leaves one life
    // and reports a collision, which takes that last life.
    void Lose() {
        Frames(60 * 3);
        GameManager* gm = GameManager::Instance();
        ASSERT_NE(gm, nullptr);
        gm->lives = 1;
        gm->OnCollision(1);
        Until("Canvas/GameOverScreen", 10);
        Frames(200);  // faded in
    }
    void Win() {
        world().input().TapKey(engine::Key::N);
        Until("Canvas/MissionAccomplishedScreen", 20);
    }

    // The controls and texts of the topmost screen: what a finger can reach and an eye must read.
    void Check(const std::string& shot) {
        // Measures layout and not pixels. It gathers the widgets of the topmost screen, checks
        // each control for size and position and each text for height and fit, and compares the
        // controls with one another at the end.
        std::vector<engine::Widget*> widgets;
        world().FindObjectsOfType(widgets);
        const int top = TopOrder(widgets);
        const Vec2 screen = world().input().screenSize();
        // Lines are measured with the game's own font, so the wrapping checked here follows real
        // letter widths.
        const auto measure = [this](std::string_view t, float size) {
            return atlas().Measure(t, size);
        };
        std::vector<std::pair<const engine::Widget*, engine::ScreenRect>> controls;
        for (const engine::Widget* w : widgets) {
            // Widgets under the topmost panel cannot be pressed while it is up, so they are left
            // out. Stretched widgets are skipped too: they span the screen and would sit on top of
            // each control.
            if (engine::EffectiveOrder(*w) < top || w->stretch) {
                continue;
            }
            const std::string name = w->object().name();
            const engine::ScreenRect r = w->Rect();
            const bool control = dynamic_cast<const engine::Button*>(w) ||
                                 dynamic_cast<const engine::Slider*>(w) ||
                                 dynamic_cast<const engine::Dropdown*>(w) ||
                                 dynamic_cast<const engine::FollowerJoystick*>(w);
            if (control) {
                SCOPED_TRACE(name);
                EXPECT_GE(std::min(r.size().x, r.size().y), kSmallestTarget)
                    << shot << ": " << name << " is " << r.size().x << "x" << r.size().y;
                // One pixel of slack on each side, so rounding at the edge of the screen does not
                // fail.
                EXPECT_TRUE(r.min.x >= -1 && r.min.y >= -1 && r.max.x <= screen.x + 1 &&
                            r.max.y <= screen.y + 1)
                    << shot << ": " << name << " runs off the screen";
                controls.push_back({w, r});
            }
            if (const auto* text = dynamic_cast<const engine::Text*>(w);
                text && !text->text.empty()) {
                ExpectReadable(shot, name, engine::LayOut(*text, measure), r,
                               kInstructions.count(name) ? 14.0f : engine::kSmallestText);
            }
            if (const auto* button = dynamic_cast<const engine::Button*>(w);
                button && !button->label.empty()) {
                // A label gets 88% of the button's width and 80% of its height: on a 100 by 50
                // button its box is 88 by 40, centred.
                const Vec2 size = r.size();
                ExpectReadable(
                    shot, name + " label", engine::LayOutLabel(*button, measure),
                    {r.center() - size * Vec2(0.44f, 0.4f), r.center() + size * Vec2(0.44f, 0.4f)},
                    engine::kSmallestText);
            }
        }
        ExpectApart(shot, controls);
    }

    // The order of the topmost screen: the highest full-screen panel that catches presses.
    static int TopOrder(const std::vector<engine::Widget*>& widgets) {
        // With no such panel the result stays at the lowest int, so no widget falls below it and
        // the whole screen is checked.
        int top = std::numeric_limits<int>::min();
        for (const engine::Widget* w : widgets) {
            if (w->stretch && w->raycastTarget) {
                top = std::max(top, engine::EffectiveOrder(*w));
            }
        }
        return top;
    }

    static void ExpectApart(
        const std::string& shot,
        const std::vector<std::pair<const engine::Widget*, engine::ScreenRect>>& controls) {
        // Starting j after i compares each pair once and no control with itself.
        for (size_t i = 0; i < controls.size(); ++i) {
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const auto& [a, ra] = controls[i];
                const auto& [b, rb] = controls[j];
                // A gap is positive when the two are apart on that axis and negative when they
                // overlap. Boxes spanning 0 to 50 and 60 to 110 across, at the same height of 50,
                // give gapX 10 and gapY -50; the larger, 10, passes.
                const float gapX = std::max(ra.min.x - rb.max.x, rb.min.x - ra.max.x);
                const float gapY = std::max(ra.min.y - rb.max.y, rb.min.y - ra.max.y);
                EXPECT_GE(std::max(gapX, gapY), kTargetGap)
                    << shot << ": " << a->object().name() << " and " << b->object().name()
                    << " are " << std::max(gapX, gapY) << " apart";
            }
        }
    }

    static void ExpectReadable(const std::string& shot, const std::string& name,
                               const engine::TextLayout& layout, const engine::ScreenRect& box,
                               float smallest) {
        // The small allowance absorbs float rounding, so a text set at exactly the minimum size
        // passes.
        EXPECT_GE(layout.size, smallest - 0.01f)
            << shot << ": \"" << name << "\" is drawn " << layout.size << " tall";
        // A box 40 tall accepts text up to 44 tall: 5% more, plus 2.
        EXPECT_LE(layout.height(), box.size().y * 1.05f + 2.0f)
            << shot << ": \"" << name << "\" runs out of its box in " << layout.lines.size()
            << " lines";
    }

    // The font as the renderer measures it; a texture of the case's own, let go when it ends.
    const engine::TextAtlas& atlas() {
        // Built on first use and kept for the rest of the case, so the font is not read again for
        // each shape.
        if (!atlas_) {
            atlas_ = std::make_unique<engine::TextAtlas>(
                std::filesystem::path(POWERLANE_TEST_GENERATED_DIR) / "Fonts/DejaVuSans-Bold.ttf");
        }
        return *atlas_;
    }
    void TearDown() override {
        // Must come before the base's TearDown, which compares the living GL objects with the
        // count from before the case; the atlas's texture would show up there as a leak.
        atlas_.reset();
        ShellScreenTest::TearDown();
    }
    std::unique_ptr<engine::TextAtlas> atlas_;
};

const std::string kPanelPath = "Managers/GameSettings/SettingsScreen";

// Gives the preferences text for one control method: PrefsWith(1) is {"inputMethod": 1}. The walks
// below use 0 for joystick, 1 for tilt and 2 for swipe.
std::string PrefsWith(int inputMethod) {
    return "{\"inputMethod\": " + std::to_string(inputMethod) + "}";
}

// Each walk begins with Start, since the fixture's SetUp makes a renderer but no session.
const Walk kWalks[] = {
    {"start", [](LayoutTest& t) { t.Start(0); }},
    {"showcase",
     [](LayoutTest& t) {
         t.Start(0);
         t.Tap("Canvas/ShowcaseButtons/NextCar");
     }},
    {"settings_dropdown_open",
     [](LayoutTest& t) {
         t.Start(1);
         t.Tap("Managers/GameSettings/SettingsButton");
         t.Tap(kPanelPath + "/InputDropdown");
     }},
    {"selection", [](LayoutTest& t) { t.Start(1); }},
    {"locked_card",
     [](LayoutTest& t) {
         t.Start(1);
         t.Tap("Canvas/NextMap");
     }},
    {"confirm_clear",
     [](LayoutTest& t) {
         t.Start(1);
         t.Tap("Canvas/ClearButton");
     }},
    {"controls_joystick",
     [](LayoutTest& t) {
         t.Start(1, PrefsWith(0));
         t.Tap("Canvas/PlayButton");
     }},
    {"controls_tilt",
     [](LayoutTest& t) {
         t.Start(1, PrefsWith(1));
         t.Tap("Canvas/PlayButton");
     }},
    {"controls_swipe",
     [](LayoutTest& t) {
         t.Start(1, PrefsWith(2));
         t.Tap("Canvas/PlayButton");
     }},
    {"map_3s",
     [](LayoutTest& t) {
         t.Start(2);
         // With the 30 frames that Start runs, this makes 180, or 3 seconds.
         t.Frames(150);
     }},
    {"map_30s",
     [](LayoutTest& t) {
         t.Start(2);
         // The 30 frames taken off are the ones Start has already run, so the map is 1800 frames,
         // or 30 seconds, in.
         t.Frames(60 * 30 - 30);
     }},
    {"pause",
     [](LayoutTest& t) {
         t.Start(2);
         t.Tap("Canvas/PauseButton");
     }},
    {"defeat",
     [](LayoutTest& t) {
         t.Start(2);
         t.Lose();
     }},
    {"continue",
     [](LayoutTest& t) {
         // Ads are switched on here, unlike in the other walks, and the defeat screen is then
         // expected to offer a continue.
         t.Start(2, "", true);
         t.Lose();
         // Without this the case could pass by measuring the plain defeat screen again.
         EXPECT_TRUE(t.world().Find("Canvas/GameOverScreen/ContinueButton"))
             << "no continue offered";
     }},
    {"victory",
     [](LayoutTest& t) {
         t.Start(2);
         t.Win();
     }},
    {"game_passed",
     [](LayoutTest& t) {
         t.Start(9);
         t.world().input().TapKey(engine::Key::N);
         t.Until("Canvas/GamePassedScreen", 20);
     }},
};

}  // namespace

// Every screen at every shape: each control a finger touches is at least 44 on its short side,
// 8 from its neighbours and on the screen; each text is at least 12 tall (14 for instructions)
// and wraps inside its box. The pictures are kept in the shots folder.
TEST_P(LayoutTest, EveryControlIsThumbSizedAndEveryTextReadsAtEveryShape) {
    // The screen is reached once, at 540 by 960, and then resized in place, so each shape also
    // tests that a live screen follows a window resize.
    GetParam().reach(*this);
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        Resize(world(), s.width, s.height);
        // Gives the layout two frames to take up the new size. A running map moves on meanwhile,
        // by 18 frames over the whole test.
        Frames(2);
        Picture(std::string("layout_") + GetParam().name + "_" + s.name);
        Check(std::string(GetParam().name) + " at " + s.name);
    }
    // The small interface keeps the same minimum on the narrowest screens.
    world().preferences().SetInt("interfaceSize", 0);
    // Only the measurements are repeated here; no further pictures are written.
    for (const Shape& s : {kShapes[0], kShapes[3]}) {
        SCOPED_TRACE(std::string("small interface at ") + s.name);
        Resize(world(), s.width, s.height);
        Frames(2);
        Check(std::string(GetParam().name) + " with a small interface at " + s.name);
    }
}

// The generator names each case after its walk, so one screen can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest, testing::ValuesIn(kWalks),
                         [](const testing::TestParamInfo<Walk>& each) { return each.param.name; });

// A screen that stands still draws the same picture frame after frame, so a window can rest on
// it; one that moves never does.
TEST_F(ShellScreenTest, StillScreensKeepTheirPictureAndMovingOnesChangeIt) {
    const struct {
        const char* what;
        int scene;
        bool paused;
        bool moves;
    } cases[] = {
        {"the start screen, its showcase turning", 0, false, true},
        {"the map selection", 1, false, false},
        {"map 1 running", 2, false, true},
        {"map 1 paused", 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.scene);
        if (c.paused) {
            Tap("Canvas/PauseButton");
        }
        // Lets anything set off by the start or the tap settle before pictures are compared.
        Frames(30);
        std::set<uint64_t> pictures;
        for (int frame = 0; frame < 5; ++frame) {
            Frames(1);
            // Compares the renderer's own value for the picture and reads no pixels, since a
            // stepped frame fills only a corner of the target.
            pictures.insert(renderer_->lastFrameStats().picture);
        }
        // Five frames must give five different values when the screen moves, so even one repeat
        // fails; a still screen must give a single value.
        EXPECT_EQ(pictures.size(), c.moves ? 5u : 1u);
    }
}
