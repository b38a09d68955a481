#include <stb_image.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/RunProgram.h"
#include "engine/Content.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/backend/GlfwWindow.h"
#include "game/GameTypes.h"
#include "support/VirtualDisplay.h"
#include "window/GameProcess.h"
#include "window/XClient.h"

namespace fs = std::filesystem;
using app_test::TempDir;
using test_support::VirtualDisplay;
using window_test::CountOf;
using window_test::GameProcess;
using window_test::XClient;

namespace {

const std::string kFixture = POWERLANE_TEST_FIXTURES_DIR "/window/content";
const std::string kClicked = "clicked-the-button";

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    const unsigned char* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

Picture LoadPng(const fs::path& path) {
    Picture picture;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4);
    if (data) {
        picture.rgba.assign(data, data + size_t(picture.width) * picture.height * 4);
        stbi_image_free(data);
    }
    return picture;
}

// Mean difference of the colour channels of two pictures of one size, 0 to 255.
double MeanDifference(const Picture& a, const Picture& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        if (i % 4 != 3) {
            sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
        }
    }
    return sum / (a.rgba.size() * 0.75);
}

// Where a scene's button is drawn in a window of `size`, by the engine's own layout, in X's
// window coordinates (origin at the top left).
engine::Vec2 ButtonInWindow(engine::Vec2 size, const std::string& content = kFixture, int scene = 0,
                            const std::string& path = "Canvas/Button") {
    powerlane::RegisterGameTypes();
    engine::World world(content, POWERLANE_TEST_GENERATED_DIR);
    world.content().LoadAll();
    world.LoadSceneNow(scene);
    world.input().SetScreenSize(size);
    world.Step(1.0f / 60.0f);
    const engine::Object* object = world.Find(path);
    const engine::Button* button = object ? object->Get<engine::Button>() : nullptr;
    if (!button) {
        ADD_FAILURE() << "no active button " << path;
        return {-1, -1};
    }
    const engine::Vec2 centre = button->Rect().center();
    return {centre.x, size.y - centre.y};
}

// Where the start screen's music slider lies, in X's window coordinates, once its settings
// panel is open.
engine::ScreenRect MusicSliderInWindow(engine::Vec2 size, const std::string& settings) {
    powerlane::RegisterGameTypes();
    engine::World world(POWERLANE_TEST_CONTENT_DIR, POWERLANE_TEST_GENERATED_DIR);
    world.content().LoadAll();
    world.LoadSceneNow(0);
    world.input().SetScreenSize(size);
    world.Step(1.0f / 60.0f);
    const engine::Object* button = world.Find(settings + "/SettingsButton");
    if (!button || !button->Get<engine::Widget>()) {
        ADD_FAILURE() << "no settings button";
        return {};
    }
    world.input().TouchDown(1, button->Get<engine::Widget>()->Rect().center());
    world.Step(1.0f / 60.0f);
    world.input().TouchUp(1);
    world.Step(1.0f / 60.0f);
    const engine::Object* slider = world.Find(settings + "/SettingsScreen/MusicSlider");
    if (!slider || !slider->Get<engine::Slider>()) {
        ADD_FAILURE() << "no music slider";
        return {};
    }
    engine::ScreenRect rect = slider->Get<engine::Slider>()->Rect();
    const float top = size.y - rect.max.y;
    rect.max.y = size.y - rect.min.y;
    rect.min.y = top;
    return rect;
}

std::string XdoAt(unsigned long window, engine::Vec2 point) {
    return "mousemove --window " + std::to_string(window) + " " +
           std::to_string(std::lround(point.x)) + " " + std::to_string(std::lround(point.y));
}

// One private X server for the suite; every test opens its own game window on it.
class WindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { display_ = std::make_unique<VirtualDisplay>(); }
    static void TearDownTestSuite() { display_.reset(); }

    void SetUp() override {
        if (!display_->running()) {
            GTEST_SKIP() << "no virtual display: " << display_->problem();
        }
        x_ = std::make_unique<XClient>(display_->name());
        ASSERT_TRUE(x_->connected()) << "cannot reach " << display_->name();
    }

    std::unique_ptr<GameProcess> Start(const std::vector<std::string>& args) {
        return std::make_unique<GameProcess>(display_->name(), args, dir_.path());
    }

    // Starts the game and waits until its window is on screen and has drawn a frame.
    unsigned long Open(std::unique_ptr<GameProcess>& game, const std::vector<std::string>& args,
                       const std::string& size = "540x960") {
        game = Start(args);
        if (!game->WaitForLine("Window screen " + size)) {
            ADD_FAILURE() << "no frame drawn:\n" << game->Errors();
            return 0;
        }
        const unsigned long window = x_->WaitForWindow("Powerlane");
        EXPECT_NE(window, 0u) << "no window called Powerlane";
        return window;
    }

    // Closes the window as its close button does; the run ends well.
    void Close(GameProcess& game, unsigned long window) {
        x_->RequestClose(window);
        EXPECT_EQ(game.WaitForExit(), 0) << game.Errors();
    }

    static std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<XClient> x_;
    TempDir dir_{"powerlane-window"};
};

std::unique_ptr<VirtualDisplay> WindowTest::display_;

}  // namespace

// Without a display the game must not hang or crash: one line says what to do instead.
TEST(WindowNoDisplayTest, SaysSoInOneLineAndExitsWithItsCode) {
    const struct {
        std::string environment;
    } cases[] = {
        {"env -u DISPLAY -u WAYLAND_DISPLAY"},
        {"env -u WAYLAND_DISPLAY DISPLAY=:9876"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        TempDir dir;
        const auto ran = app_test::RunCommand(
            c.environment + " " + app_test::GameCommand("--scene 2", dir.path(), dir.path()) +
            " 2>&1");
        EXPECT_EQ(ran.exitCode, 4);
        EXPECT_EQ(CountOf(ran.output, "\n"), 1) << ran.output;
        EXPECT_NE(ran.output.find("display"), std::string::npos) << ran.output;
        EXPECT_NE(ran.output.find("--headless"), std::string::npos) << ran.output;
    }
}

// The window presents frames, and the screenshot is the window's frame at its size (a few
// frames in: the pictures themselves are the screen tests' business).
TEST_F(WindowTest, ScreenshotIsAWholePictureOfTheWindowsSize) {
    const struct {
        std::vector<std::string> size;
        int width;
        int height;
    } cases[] = {
        {{}, 540, 960},
        {{"--window", "960x540"}, 960, 540},
        {{"--window", "333x777"}, 333, 777},
        // The private display's whole screen.
        {{"--fullscreen"}, VirtualDisplay::kScreenWidth, VirtualDisplay::kScreenHeight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.size));
        const fs::path png = dir_.path() / "shot.png";
        std::vector<std::string> args{"--scene",      "2",          "--seed", "1",
                                      "--screenshot", png.string(), "--at",   "0.05"};
        args.insert(args.end(), c.size.begin(), c.size.end());
        auto game = Start(args);
        ASSERT_EQ(game->WaitForExit(), 0) << game->Errors();
        const Picture picture = LoadPng(png);
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        int opaque = 0;
        int drawn = 0;
        for (size_t i = 0; i < picture.rgba.size(); i += 4) {
            opaque += picture.rgba[i + 3] == 255;
            drawn += picture.rgba[i] + picture.rgba[i + 1] + picture.rgba[i + 2] > 0;
        }
        const int pixels = c.width * c.height;
        EXPECT_EQ(opaque, pixels);
        EXPECT_GT(drawn, pixels * 9 / 10) << "most of the frame is drawn, not left black";
        fs::remove(png);
    }
}

// A driver that draws less than the window asks for: a window within its limit is drawn whole;
// one beyond it (on either side) ends the run before its first frame with one line naming both
// sizes and the bad-command-line exit code, as a window past 8192 on a side does.
TEST_F(WindowTest, WindowLargerThanTheDriverDrawsIsRefusedOnOneLine) {
    const struct {
        const char* size;
        int exitCode;
    } cases[] = {
        {"800x800", 0},
        {"540x960", 2},
        {"960x540", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const fs::path png = dir_.path() / "shot.png";
        fs::remove(png);
        const std::string args = std::string("--scene 2 --seed 1 --window ") + c.size +
                                 " --screenshot '" + png.string() + "' --at 0.05";
        // The sanitizers' runtime need not come first: the stand-in driver does.
        const auto ran =
            app_test::RunCommand("env DISPLAY=" + display_->name() +
                                 " LD_PRELOAD=" POWERLANE_TEST_SMALL_GL_DRIVER
                                 " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 " +
                                 app_test::GameCommand(args, dir_.path(), dir_.path()) + " 2>&1");
        EXPECT_EQ(ran.exitCode, c.exitCode) << ran.output;
        if (c.exitCode == 0) {
            EXPECT_EQ(LoadPng(png).width, 800);
            continue;
        }
        EXPECT_FALSE(fs::exists(png));
        const std::string line = "powerlane: the window's frame of " + std::string(c.size) +
                                 " pixels is more than this GL driver draws (800x800 at most)";
        EXPECT_NE(ran.output.find(line), std::string::npos) << ran.output;
        EXPECT_EQ(CountOf(ran.output, "powerlane:"), 1) << ran.output;
    }
}

// Fixed steps: the same seed and second give the same frame on every run.
TEST_F(WindowTest, ScreenshotOfOneSecondIsTheSameEveryTime) {
    Picture pictures[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path png = dir_.path() / ("shot" + std::to_string(run) + ".png");
        auto game =
            Start({"--scene", "2", "--seed", "1", "--screenshot", png.string(), "--at", "1"});
        ASSERT_EQ(game->WaitForExit(), 0) << game->Errors();
        pictures[run] = LoadPng(png);
        ASSERT_EQ(pictures[run].width, 540);
    }
    // Software and hardware GL may round differently, never by much.
    EXPECT_LT(MeanDifference(pictures[0], pictures[1]), 1.0);
}

// A click as a desktop makes it: pointer motion, then press and release at once, faster than a
// frame. It must reach the button through the mouse-as-finger path; a click beside it must not.
TEST_F(WindowTest, ClickThroughTheWindowPressesTheButtonUnderThePointer) {
    ASSERT_TRUE(XClient::HaveXdo()) << "xdotool is missing (tools/setup.sh installs it)";
    std::unique_ptr<GameProcess> game;
    const unsigned long window = Open(game, {"--content", kFixture});
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(x_->Xdo(XdoAt(window, {20, 20}) + " click 1"));
    ASSERT_TRUE(x_->Xdo(XdoAt(window, ButtonInWindow({540, 960})) + " click 1"));
    ASSERT_TRUE(game->WaitForLine(kClicked)) << game->Errors();
    Close(*game, window);
    EXPECT_EQ(CountOf(game->Errors(), kClicked), 1) << game->Errors();
}

// Pressing and dragging off the button before letting go abandons the press.
TEST_F(WindowTest, PressDraggedOffTheButtonDoesNotClickIt) {
    ASSERT_TRUE(XClient::HaveXdo()) << "xdotool is missing (tools/setup.sh installs it)";
    std::unique_ptr<GameProcess> game;
    const unsigned long window = Open(game, {"--content", kFixture});
    ASSERT_NE(window, 0u);
    const engine::Vec2 button = ButtonInWindow({540, 960});
    ASSERT_TRUE(x_->Xdo(XdoAt(window, button) + " mousedown 1"));
    ASSERT_TRUE(x_->Xdo(XdoAt(window, {20, 20}) + " sleep 0.3 mouseup 1"));
    // Then a real click, so the first one had every chance to show.
    ASSERT_TRUE(x_->Xdo(XdoAt(window, button) + " click 1"));
    ASSERT_TRUE(game->WaitForLine(kClicked)) << game->Errors();
    Close(*game, window);
    EXPECT_EQ(CountOf(game->Errors(), kClicked), 1) << game->Errors();
}

TEST_F(WindowTest, FocusLeavingAndComingBackReachesTheInput) {
    ASSERT_TRUE(XClient::HaveXdo()) << "xdotool is missing (tools/setup.sh installs it)";
    std::unique_ptr<GameProcess> game;
    const unsigned long window = Open(game, {"--content", kFixture});
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(x_->Xdo("windowfocus --sync " + std::to_string(window)));
    ASSERT_TRUE(x_->Xdo("windowfocus " + std::to_string(x_->root())));
    EXPECT_TRUE(game->WaitForLine("Window lost focus")) << game->Errors();
    ASSERT_TRUE(x_->Xdo("windowfocus --sync " + std::to_string(window)));
    EXPECT_TRUE(game->WaitForLine("Window has focus")) << game->Errors();
    Close(*game, window);
}

// The game lays out against the framebuffer, so a resize must reach the input's screen size,
// and hit-testing must follow it.
TEST_F(WindowTest, ResizeChangesTheScreenSizeAndWhereTheButtonIs) {
    ASSERT_TRUE(XClient::HaveXdo()) << "xdotool is missing (tools/setup.sh installs it)";
    const struct {
        int width;
        int height;
    } cases[] = {{960, 540}, {400, 900}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::unique_ptr<GameProcess> game;
        const unsigned long window = Open(game, {"--content", kFixture});
        ASSERT_NE(window, 0u);
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        ASSERT_TRUE(x_->Xdo("windowsize --sync " + std::to_string(window) + " " +
                            std::to_string(c.width) + " " + std::to_string(c.height)));
        ASSERT_TRUE(game->WaitForLine("Window screen " + size)) << game->Errors();
        const engine::Vec2 button = ButtonInWindow({float(c.width), float(c.height)});
        ASSERT_TRUE(x_->Xdo(XdoAt(window, button) + " click 1"));
        EXPECT_TRUE(game->WaitForLine(kClicked)) << game->Errors();
        Close(*game, window);
    }
}

// The close button ends the run as a finished one: exit 0, the summary, no file half-written.
TEST_F(WindowTest, CloseButtonEndsTheRunWithItsSummary) {
    std::unique_ptr<GameProcess> game;
    const unsigned long window = Open(game, {"--scene", "2", "--seed", "3"});
    ASSERT_NE(window, 0u);
    Close(*game, window);
    EXPECT_NE(game->Output().find("scene 2 (Map1)"), std::string::npos) << game->Output();
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path() / "config")) {
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

// A stop signal ends the run as the close button does: exit 0 and the summary. SIGHUP comes
// when the terminal the game was started from goes away.
TEST_F(WindowTest, StopSignalsEndTheRunWithItsSummary) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // A folder of its own, so the run's console is not the last one's.
        const fs::path folder = dir_.path() / std::to_string(signal);
        fs::create_directories(folder);
        auto game = std::make_unique<GameProcess>(display_->name(),
                                                  std::vector<std::string>{"--scene", "2"}, folder);
        ASSERT_TRUE(game->WaitForLine("Window screen")) << game->Errors();
        ::kill(game->pid(), signal);
        EXPECT_EQ(game->WaitForExit(), 0) << game->Errors();
        EXPECT_NE(game->Output().find("scene 2 (Map1)"), std::string::npos) << game->Output();
    }
}

// A record that cannot be written (a full disk) is said at once, while the player can still
// stop, and the run's exit code says the record is short.
TEST_F(WindowTest, RecordThatCannotBeWrittenIsSaidAtOnceAndFailsTheRun) {
    std::unique_ptr<GameProcess> game;
    const unsigned long window = Open(game, {"--scene", "2", "--record", "/dev/full"});
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(game->WaitForLine("--record could not write /dev/full")) << game->Errors();
    x_->RequestClose(window);
    EXPECT_EQ(game->WaitForExit(), 2) << game->Errors();
}

// Without a window manager, a close destroys the window outright (what `xdotool windowclose`
// does): the next draw fails with an X error, which must still end the run as a close.
TEST_F(WindowTest, WindowDestroyedUnderTheGameEndsTheRunWithItsSummary) {
    ASSERT_TRUE(XClient::HaveXdo()) << "xdotool is missing (tools/setup.sh installs it)";
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        std::unique_ptr<GameProcess> game;
        const unsigned long window = Open(game, {"--scene", "2", "--seed", "3"});
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(x_->Xdo("windowclose " + std::to_string(window)));
        EXPECT_EQ(game->WaitForExit(), 0) << game->Errors();
        EXPECT_NE(game->Output().find("scene 2 (Map1)"), std::string::npos) << game->Output();
        EXPECT_EQ(game->Errors().find("BadDrawable"), std::string::npos) << game->Errors();
    }
}

// The display going away mid-run (the X server crashed, a remote session ended) while a slider
// is being dragged: the value it reached is stored, the summary written, and the end said on one
// line with the no-window exit code. On a display of its own, which the test takes down.
TEST(WindowDisplayLostTest, SettingsAreStoredAndTheEndIsSaid) {
    ASSERT_TRUE(XClient::HaveXdo()) << "xdotool is missing (tools/setup.sh installs it)";
    auto display = std::make_unique<VirtualDisplay>();
    if (!display->running()) {
        GTEST_SKIP() << "no virtual display: " << display->problem();
    }
    TempDir dir("powerlane-window");
    const fs::path prefs = dir.path() / "prefs.json";
    const std::string settings = "Managers/GameSettings";
    GameProcess game(
        display->name(),
        {"--scene", "0", "--prefs", prefs.string(), "--click", settings + "/SettingsButton@0.3"},
        dir.path());
    ASSERT_TRUE(game.WaitForLine("Window screen 540x960")) << game.Errors();
    const engine::ScreenRect slider = MusicSliderInWindow({540, 960}, settings);
    const auto at = [&](float t) {
        return engine::Vec2(slider.min.x + t * slider.size().x, slider.center().y);
    };
    {
        XClient x(display->name());
        const unsigned long window = x.WaitForWindow("Powerlane");
        ASSERT_NE(window, 0u);
        // The panel opens at 0.3 s; then a drag, written once on the way, that is still held.
        ASSERT_TRUE(x.Xdo("sleep 2 " + XdoAt(window, at(0.2f)) + " mousedown 1 sleep 0.3 " +
                          XdoAt(window, at(0.5f)) + " sleep 0.5 " + XdoAt(window, at(0.85f)) +
                          " sleep 0.2"));
    }
    display.reset();
    EXPECT_EQ(game.WaitForExit(), 4) << game.Errors();
    EXPECT_EQ(CountOf(game.Errors(), "\nerror: "), 1) << game.Errors();
    EXPECT_NE(game.Errors().find("error: the connection to the display was lost"),
              std::string::npos)
        << game.Errors();
    EXPECT_NE(game.Output().find("scene 0 ("), std::string::npos) << game.Output();
    EXPECT_NEAR(engine::Preferences(prefs).GetFloat("musicVolume"), 0.85f, 0.05f)
        << window_test::ReadFile(prefs);
}

// A key tapped faster than a frame still shows as gone down for one frame: N ends the map won.
TEST_F(WindowTest, KeyTappedThroughTheWindowReachesTheGame) {
    ASSERT_TRUE(XClient::HaveXdo()) << "xdotool is missing (tools/setup.sh installs it)";
    std::unique_ptr<GameProcess> game;
    const unsigned long window = Open(game, {"--scene", "2", "--seed", "3"});
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(x_->Xdo("windowfocus --sync " + std::to_string(window) + " key --delay 0 n"));
    Close(*game, window);
    EXPECT_NE(game->Output().find("result won"), std::string::npos) << game->Output();
}

// A game played in the window with the mouse, the keyboard and the focus can be recorded, and the
// record replays headless to the same run.
TEST_F(WindowTest, GamePlayedInTheWindowReplaysHeadlessToTheSameSummary) {
    ASSERT_TRUE(XClient::HaveXdo()) << "xdotool is missing (tools/setup.sh installs it)";
    const fs::path record = dir_.path() / "played.rec";
    std::unique_ptr<GameProcess> game;
    const unsigned long window =
        Open(game, {"--scene", "2", "--seed", "4", "--record", record.string()});
    ASSERT_NE(window, 0u);
    // A finger on the joystick, swept one way and the other, a rocket key and a look away.
    const std::string id = std::to_string(window);
    ASSERT_TRUE(x_->Xdo("windowfocus --sync " + id + " " + XdoAt(window, {162, 826}) +
                        " mousedown 1 sleep 0.4 " + XdoAt(window, {320, 826}) + " sleep 0.6 " +
                        XdoAt(window, {40, 826}) + " sleep 0.6 mouseup 1 key --delay 0 u"));
    ASSERT_TRUE(x_->Xdo("windowfocus " + std::to_string(x_->root())));
    ASSERT_TRUE(game->WaitForLine("Window lost focus")) << game->Errors();
    Close(*game, window);

    fs::create_directories(dir_.path() / "replay");
    GameProcess replay(display_->name(), {"--replay", record.string()}, dir_.path() / "replay");
    ASSERT_EQ(replay.WaitForExit(), 0) << replay.Errors();
    const std::regex speed(R"(, \d+ game seconds per second)");
    const std::string played = std::regex_replace(game->Output(), speed, "");
    EXPECT_NE(played.find("scene 2 (Map1)"), std::string::npos) << played;
    EXPECT_EQ(std::regex_replace(replay.Output(), speed, ""), played);
    const std::string lines = window_test::ReadFile(record);
    for (const char* field : {"\"touches\"", "\"mouse\"", "\"keys\":[\"U\"]", "\"focused\""}) {
        EXPECT_NE(lines.find(field), std::string::npos) << field;
    }
}

// The game as a player meets it: the first scene's Start, the map selection's Play, a tap on
// the controls card that the first map opens with, all with the mouse, ends on the first map.
TEST_F(WindowTest, MouseTakesThePlayerFromTheFirstSceneIntoTheFirstMap) {
    ASSERT_TRUE(XClient::HaveXdo()) << "xdotool is missing (tools/setup.sh installs it)";
    std::unique_ptr<GameProcess> game;
    const unsigned long window = Open(game, {});
    ASSERT_NE(window, 0u);
    const std::string content = POWERLANE_TEST_CONTENT_DIR;
    const engine::Vec2 size{540, 960};
    const auto click = [&](engine::Vec2 at) { return x_->Xdo(XdoAt(window, at) + " click 1"); };
    ASSERT_TRUE(click(ButtonInWindow(size, content, 0, "Canvas/StartButton")));
    ASSERT_TRUE(game->WaitForLine("MapDisplay:")) << game->Errors();
    ASSERT_TRUE(click(ButtonInWindow(size, content, 1, "Canvas/PlayButton")));
    // The card covers the whole window and goes at a tap.
    const engine::Vec2 card = size * 0.5f;
    bool started = false;
    for (int tap = 0; tap < 20 && !started; ++tap) {
        ASSERT_TRUE(click(card));
        started = game->WaitForLine("Generating Level", 1, 1.0);
    }
    ASSERT_TRUE(started) << game->Errors();
    Close(*game, window);
    EXPECT_NE(game->Output().find("scene 2 (Map1)"), std::string::npos) << game->Output();
}

// The real steps of a record's frames after the map was paused: by Escape, or by the focus
// going, which pauses it too.
std::vector<double> StepsOfThePause(const fs::path& record) {
    std::vector<double> steps;
    bool paused = false;
    std::ifstream lines(record);
    for (std::string line; std::getline(lines, line);) {
        const auto frame = nlohmann::json::parse(line, nullptr, false);
        if (!frame.is_object() || !frame.contains("dt")) {
            continue;
        }
        if (paused) {
            steps.push_back(frame["dt"].get<double>());
        }
        paused =
            paused ||
            (frame.contains("keys") && frame["keys"].dump().find("Escape") != std::string::npos) ||
            (frame.contains("focused") && !frame["focused"].get<bool>());
    }
    return steps;
}

// The record says what every frame saw and its real step: once the map is paused and its pause
// screen stands still, the window draws some ten frames a second, not one a display frame.
TEST_F(WindowTest, PausedMapIsDrawnAboutTenTimesASecond) {
    const fs::path record = dir_.path() / "paused.rec";
    std::unique_ptr<GameProcess> game;
    const unsigned long window = Open(game, {"--scene", "2", "--seed", "3", "--press", "Escape@0.5",
                                             "--record", record.string()});
    ASSERT_NE(window, 0u);
    // A settled pause screen, then three seconds of rest.
    constexpr double kRest = 3.0;
    const auto pausedFor = [&] {
        const std::vector<double> steps = StepsOfThePause(record);
        return std::accumulate(steps.begin(), steps.end(), 0.0);
    };
    for (int look = 0; look < 1200 && pausedFor() < kRest + 1.0; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Close(*game, window);
    const std::vector<double> steps = StepsOfThePause(record);
    ASSERT_GE(pausedFor(), kRest + 1.0) << "the pause never came: " << game->Errors();

    double seconds = 0.0;
    int frames = 0;
    for (auto it = steps.rbegin(); it != steps.rend() && seconds < kRest; ++it, ++frames) {
        seconds += *it;
    }
    EXPECT_LE(frames / seconds, 13.0) << frames << " frames in " << seconds << " s";
}

// A window resting on a still screen must still meet the player at once: the pointer moving
// over it or its close button ends the rest, long before the rest would be over.
TEST_F(WindowTest, RestingWindowWakesAtTheFirstEvent) {
    ASSERT_TRUE(XClient::HaveXdo()) << "xdotool is missing (tools/setup.sh installs it)";
    setenv("DISPLAY", display_->name().c_str(), 1);
    std::string error;
    auto window =
        engine::GlfwWindow::Open({.width = 300, .height = 300, .title = "Resting"}, error);
    ASSERT_TRUE(window) << error;
    engine::Input input;
    window->PollEvents(input);
    const unsigned long id = x_->WaitForWindow("Resting");
    ASSERT_NE(id, 0u);
    constexpr double kLongRest = 60.0;
    const struct {
        const char* what;
        std::function<void()> act;
        std::function<bool()> seen;
    } cases[] = {
        {"the pointer moved",
         [&] {
             x_->Xdo(XdoAt(id, {100, 120}));
         },
         [&] {
             input.BeginFrame();
             return input.mousePosition() == engine::Vec2(100, 300 - 120);
         }},
        {"the close button", [&] { x_->RequestClose(id); },
         [&] { return window->closeRequested(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::thread player([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            c.act();
        });
        const auto start = std::chrono::steady_clock::now();
        window->WaitEvents(input, kLongRest);
        const double rested =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        player.join();
        EXPECT_TRUE(c.seen());
        EXPECT_LT(rested, kLongRest / 2);
    }
}

// The GL driver of the window opened in this program leaks at exit and is unloaded before the
// leak report, so its frames cannot be told apart by name; in a sanitizer build the rest of the
// checks stay on (the game's own processes run so too).
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
