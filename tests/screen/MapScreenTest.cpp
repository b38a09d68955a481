#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <vector>

#include "app/Session.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Shape.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/backend/NullAudioDevice.h"
#include "engine/backend/WidgetPainter.h"
#include "player/MapHarness.h"
#include "run/GameManager.h"
#include "screen/Pixels.h"
#include "screen/ScreenFixture.h"
#include "traffic/NPCCar.h"

using namespace screen_test;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr int kFirstMap = 2;

class MapScreenTest : public ScreenTest {
protected:
    // The first map as the program runs it, from a fresh preference file.
    std::unique_ptr<powerlane::Session> StartFirstMap(uint64_t seed, int width, int height) {
        powerlane::RunOptions options;
        options.scene = kFirstMap;
        options.seed = seed;
        options.content = POWERLANE_TEST_CONTENT_DIR;
        options.prefs =
            std::filesystem::path(testing::TempDir()) /
            (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
             ".prefs.json");
        std::filesystem::remove(*options.prefs);
        Resize(world_, width, height);  // the context's picture; the session's world follows
        auto session = std::make_unique<powerlane::Session>(options, audio_, *renderer_);
        session->world().input().SetScreenSize(
            {static_cast<float>(width), static_cast<float>(height)});
        return session;
    }
    static void RunTo(powerlane::Session& session, double seconds) {
        while (session.world().time().time + 1e-6 < seconds) {
            session.Frame(kFrame);
        }
    }

    engine::World world_;
    engine::NullAudioDevice audio_;
};

Vec2 OnScreen(const engine::Camera& camera, const Vec3& point) {
    return Vec2(camera.WorldToScreenPoint(point));
}

// The cars ahead of the player, near enough not to be lost in the haze.
std::vector<NPCCar*> CarsAhead(engine::World& world, const engine::Camera& camera) {
    std::vector<NPCCar*> cars, near;
    world.FindObjectsOfType(cars);
    const float playerZ = world.Find("Player")->position().z;
    for (NPCCar* car : cars) {
        const Vec3 p = car->object().position();
        const Vec3 s = camera.WorldToScreenPoint(p);
        if (p.z > playerZ + 3.0f && s.z < 40.0f) {
            near.push_back(car);
        }
    }
    return near;
}

// Points spread over the back of a car's body, the face the camera sees.
std::vector<Vec3> BackOfBody(const engine::Object& car) {
    const engine::Object* body = car.Find("Cube");
    const engine::Mat4 m = body->localToWorld();
    std::vector<Vec3> points;
    for (const float x : {-0.4f, -0.2f, 0.0f, 0.2f, 0.4f}) {
        for (const float y : {-0.2f, 0.0f, 0.3f, 0.45f}) {
            points.push_back(Vec3(m * glm::vec4(x, y, -0.5f, 1.0f)));
        }
    }
    return points;
}

}  // namespace

TEST_F(MapScreenTest, FirstMapAtFiveSecondsShowsRoadCarsByLevelColourTheirNumbersLivesAndJoystick) {
    auto session = StartFirstMap(13, 540, 960);
    RunTo(*session, 5.0);
    engine::World& world = session->world();
    const engine::FramePixels frame = Picture("map1_5s_540x960");
    const engine::Camera& camera = *engine::Camera::Main(world);

    // The road: asphalt grey fills the band just below the player's car.
    const Rgb asphalt = Of(world.Find("Road")->Get<engine::Shape>()->color);
    const int road = Matching(frame, {108, 300}, {432, 380}, asphalt, 30.0f);
    EXPECT_GT(road, 108 * 80 * 6 / 10) << "the road must be drawn below the player";

    // Cars ahead, each in its level's colour and with its number over it.
    const std::vector<NPCCar*> cars = CarsAhead(world, camera);
    ASSERT_GE(cars.size(), 3u) << "seed 13 has traffic in the lanes ahead at 5 s";
    std::set<int> levelsSeen;
    int coloured = 0, checked = 0;
    std::vector<engine::Label*> labels;
    for (NPCCar* car : cars) {
        SCOPED_TRACE(car->object().name());
        const Rgb body = Of(car->object().Find("Cube")->Get<engine::Shape>()->color);
        int hits = 0, seen = 0;
        for (const Vec3& p : BackOfBody(car->object())) {
            const Vec2 at = OnScreen(camera, p);
            if (Inside(frame, at)) {
                ++seen;
                hits += LitShadeOf(At(frame, at), body) ? 1 : 0;
            }
        }
        labels.push_back(car->object().Find("Number")->Get<engine::Label>());
        if (seen < 8) {
            continue;  // mostly off the screen
        }
        ++checked;
        if (hits * 4 >= seen) {
            ++coloured;
            levelsSeen.insert(static_cast<int>(car->carLevel));
        }
    }
    // Some hide behind the car in front of them or under its number.
    EXPECT_GE(coloured * 3, checked * 2) << "the cars ahead must show their level's body colour";
    EXPECT_GE(levelsSeen.size(), 2u) << "cars of different levels in different colours";

    // Text ink: with the numbers hidden the same frame differs where they were drawn.
    for (engine::Label* label : labels) {
        label->SetEnabled(false);
    }
    const engine::FramePixels bare = Redraw(world);
    // A number right beside a nearer car's gives way to it, so the two never read as one.
    const auto crowded = [&](const engine::Label* label) {
        const Vec3 s = camera.WorldToScreenPoint(label->object().position());
        return std::any_of(labels.begin(), labels.end(), [&](const engine::Label* other) {
            const Vec3 o = camera.WorldToScreenPoint(other->object().position());
            return o.z < s.z && std::abs(o.x - s.x) < 70.0f && std::abs(o.y - s.y) < 40.0f;
        });
    };
    int shown = 0;
    for (engine::Label* label : labels) {
        label->SetEnabled(true);
        const Vec2 at = OnScreen(camera, label->object().position());
        if (!Inside(frame, at) || crowded(label)) {
            continue;
        }
        ++shown;
        const Vec2 half(24.0f, 14.0f);
        EXPECT_GT(Changed(frame, bare, at - half, at + half), 20)
            << "car " << label->text << " shows no number at " << at.x << "," << at.y;
        EXPECT_GT(Matching(frame, at - half, at + half, Of(label->color), 50.0f), 8)
            << "the number " << label->text << " is drawn in its ink";
    }
    EXPECT_GE(shown, 3);

    // The lives, all three segments in their colour; the joystick's ring, light over the road.
    for (const char* life : {"Canvas/Hud/Life1", "Canvas/Hud/Life2", "Canvas/Hud/Life3"}) {
        const engine::Image* segment = world.Find(life)->Get<engine::Image>();
        EXPECT_LT(Distance(At(frame, segment->Rect().center()), Of(segment->color)), 30.0f) << life;
    }
    const auto* stick = world.Find("Canvas/Joystick")->Get<engine::FollowerJoystick>();
    const float ring = stick->handleRange * stick->scale() * 1.25f * 0.94f;
    for (const Vec2 dir : {Vec2(1, 0), Vec2(-1, 0), Vec2(0, 1)}) {
        EXPECT_GT(Luminance(At(frame, stick->basePosition() + dir * ring)), 140.0f)
            << "the joystick's ring";
    }
    EXPECT_GT(Luminance(At(frame, stick->basePosition())), 140.0f) << "the joystick's knob";
}

// A page that draws in software lowers the scene's resolution; only the scene may lose detail.
TEST_F(MapScreenTest, SceneDrawnAtHalfTheResolutionFillsTheScreenAndTheWidgetsStayAsSharp) {
    auto session = StartFirstMap(2, 540, 960);
    RunTo(*session, 3.0);
    engine::World& world = session->world();
    const engine::FramePixels full = Redraw(world);
    renderer_->whole().SetSceneScale(0.25f);
    EXPECT_FLOAT_EQ(renderer_->whole().sceneScale(), 0.5f) << "never below half";
    Redraw(world);
    const engine::FramePixels half = Picture("map1_3s_540x960_scene_at_half");
    ASSERT_EQ(half.width, full.width);
    ASSERT_EQ(half.height, full.height);

    // The same picture, softer: the road, the cars and the sky where they were.
    const int differing = Changed(full, half, {0, 0}, {540, 960});
    EXPECT_LT(differing, 540 * 960 / 12) << "the scene must fill the screen as before";
    // The widgets and their text drawn over it at the screen's own resolution.
    for (const char* widget : {"Canvas/PauseButton", "Canvas/Hud/Life1", "Canvas/Hud/Life3"}) {
        const engine::ScreenRect rect = world.Find(widget)->Get<engine::Widget>()->Rect();
        EXPECT_EQ(Changed(full, half, rect.min, rect.max, 24.0f), 0) << widget;
    }
}

TEST_F(MapScreenTest, EveryWindowShapeFromTallPortraitToWideLandscapeKeepsAllSixLanes) {
    auto session = StartFirstMap(1, 540, 960);
    RunTo(*session, 3.0);
    engine::World& world = session->world();
    struct Shape {
        const char* name;
        int width, height;
    };
    for (const Shape s :
         {Shape{"portrait_540x960", 540, 960}, Shape{"tall_9x21_450x1050", 450, 1050},
          Shape{"landscape_21x9_1260x540", 1260, 540}}) {
        SCOPED_TRACE(s.name);
        Resize(world, s.width, s.height);
        session->Frame(kFrame);
        const engine::FramePixels frame = Picture(std::string("map1_") + s.name);
        const engine::Camera& camera = *engine::Camera::Main(world);
        const Vec3 player = world.Find("Player")->position();
        // The outer sides of the two outer lanes, level with the player's car, are on the screen
        // and show road.
        const float laneWidth = 4.0f;
        const float outer = 2.5f * laneWidth + 1.0f;
        const Rgb asphalt = Of(world.Find("Road")->Get<engine::Shape>()->color);
        for (const float x : {-outer, outer}) {
            const Vec2 p = OnScreen(camera, {x, 0.5f, player.z});
            ASSERT_TRUE(Inside(frame, p)) << "the lane edge at x " << x << " is off the screen";
            EXPECT_GT(Matching(frame, p - Vec2(4.0f), p + Vec2(4.0f), asphalt, 40.0f), 10)
                << "no road at " << p.x << "," << p.y;
        }
        const Vec2 car = OnScreen(camera, player + Vec3(0.0f, 1.0f, 0.0f));
        EXPECT_TRUE(Inside(frame, car)) << "the player's car";
    }
}

TEST_F(MapScreenTest, ThirdCrashBringsTheGameOverScreenFadedInWithItsButtons) {
    map_test::Map map;
    DrawInto(map.world, 540, 960);
    map.LoseAllLives();
    map.Seconds(2.1f + 3.2f);
    ASSERT_TRUE(map.Shown("Canvas/GameOverScreen"));
    const engine::FramePixels frame = Picture("game_over_540x960");

    // The screen covers the road in black; its title is white text.
    const engine::Text* title = map.Find("Canvas/GameOverScreen/Title")->Get<engine::Text>();
    const engine::ScreenRect t = title->Rect();
    EXPECT_GT(Matching(frame, t.min, t.max, {255, 255, 255}, 60.0f), 200) << "the title's ink";
    EXPECT_GT(Matching(frame, {0, 0}, {540, 120}, {0, 0, 0}, 20.0f), 540 * 120 * 9 / 10)
        << "the faded-in screen hides the road";
    for (const char* path :
         {"Canvas/GameOverScreen/RestartButton", "Canvas/GameOverScreen/MenuButton"}) {
        const engine::Button* button = map.Find(path)->Get<engine::Button>();
        const engine::ScreenRect r = button->Rect();
        const Vec2 face = {r.min.x + r.size().x * 0.06f, r.center().y};
        EXPECT_LT(Distance(At(frame, face), Of(button->color)), 40.0f) << path << "'s face";
        EXPECT_GT(Matching(frame, r.min, r.max, {20, 20, 25}, 60.0f), 40) << path << "'s label";
    }
}

namespace {

// Where the ray through a screen point meets the road's top, if it meets it ahead of the camera.
std::optional<Vec3> OnRoad(const engine::Camera& camera, Vec2 screen) {
    const Vec3 eye = camera.object().position();
    const Vec3 through = camera.ScreenToWorldPoint({screen.x, screen.y, 1.0f});
    const Vec3 dir = through - eye;
    constexpr float kRoadTop = 0.5f;
    if (dir.y >= -1e-4f) {
        return std::nullopt;
    }
    const float t = (kRoadTop - eye.y) / dir.y;
    return eye + dir * t;
}

// True when no point of the rectangle lies over a lane the traffic drives in, from the player's
// car to far ahead.
bool BesideTheRoad(const engine::Camera& camera, const engine::ScreenRect& r, float laneEdge,
                   float playerZ) {
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
            const Vec2 p = r.min + (r.max - r.min) * Vec2(i / 4.0f, j / 4.0f);
            const std::optional<Vec3> ground = OnRoad(camera, p);
            if (ground && ground->z > playerZ - 4.0f && std::abs(ground->x) < laneEdge) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// At every shape the whole road is in view at the player's car and ahead. On tall phones the
// horizon stands in the top quarter, the car in the lower third with the thumb controls below
// it, and a car two seconds ahead at the map's starting speed shows a number at least 14 tall;
// on a landscape screen the controls stand beside the road. The display never covers the road.
TEST_F(MapScreenTest, CameraFramesTheWholeRoadForEveryScreenShape) {
    struct Shape {
        const char* name;
        int width, height;
        bool tall;  // 9:19.5 or so
    };
    const Shape shapes[] = {{"390x844", 390, 844, true},    {"412x915", 412, 915, true},
                            {"360x640", 360, 640, false},   {"768x1024", 768, 1024, false},
                            {"540x960", 540, 960, false},   {"844x390", 844, 390, false},
                            {"1280x720", 1280, 720, false}, {"1260x540", 1260, 540, false}};
    auto session = StartFirstMap(1, 540, 960);
    RunTo(*session, 1.0);
    engine::World& world = session->world();
    const float laneEdge = 12.0f;
    const float playerZ = world.Find("Player")->position().z;
    const float startSpeed = world.Find("GameManager")->Get<GameManager>()->minimumSpeed;
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        Resize(world, s.width, s.height);
        session->Frame(kFrame);
        const engine::Camera& camera = *engine::Camera::Main(world);
        const auto h = static_cast<float>(s.height);
        const auto w = static_cast<float>(s.width);
        const float horizon = 1.0f - camera.WorldToScreenPoint({0.0f, 0.5f, 1e5f}).y / h;
        EXPECT_GT(horizon, 0.0f) << "the horizon is on the screen";
        if (s.tall) {
            EXPECT_LE(horizon, 0.25f) << "the horizon stands in the top quarter";
        }
        for (const float z : {playerZ, playerZ + 30.0f, playerZ + 80.0f}) {
            for (const float x : {-laneEdge, laneEdge}) {
                const Vec3 p = camera.WorldToScreenPoint({x, 0.5f, z});
                EXPECT_TRUE(p.x >= 0.0f && p.x <= w && p.y >= 0.0f && p.y <= h)
                    << "the lane edge at x " << x << ", z " << z << " is off the screen";
            }
        }
        const Vec3 car = camera.WorldToScreenPoint({0.0f, 1.0f, playerZ});
        const auto* stick = world.Find("Canvas/Joystick")->Get<engine::FollowerJoystick>();
        const float ring = stick->handleRange * stick->scale() * 1.25f;
        const engine::ScreenRect drawnStick{stick->basePosition() - Vec2(ring),
                                            stick->basePosition() + Vec2(ring)};
        const engine::ScreenRect fire =
            world.Find("Canvas/FireButton")->Get<engine::Widget>()->Rect();
        if (h > w) {
            EXPECT_LE(car.y, h / 3.0f) << "the player's car sits in the lower third";
            EXPECT_LT(drawnStick.max.y, car.y) << "the joystick lies below the car";
            EXPECT_LT(fire.max.y, car.y + 20.0f) << "Fire lies below the car";
        } else {
            EXPECT_TRUE(BesideTheRoad(camera, drawnStick, laneEdge, playerZ)) << "the joystick";
            EXPECT_TRUE(BesideTheRoad(camera, fire, laneEdge, playerZ)) << "Fire";
        }
        if (s.tall) {
            const float depth =
                camera.WorldToScreenPoint({2.0f, 1.8f, playerZ + 2.0f * startSpeed}).z;
            const float em =
                engine::NumberSize(0.8f, depth, camera.ProjectionMatrix(), {w, h},
                                   engine::UiScale(world.input()), renderer_->whole().fogStart());
            EXPECT_GE(em * engine::kNumberInkHeight, 14.0f)
                << "the number of a car two seconds ahead";
        }
        std::vector<engine::Widget*> hud;
        for (const char* part : {"Canvas/Hud/Life1", "Canvas/Hud/Life3", "Canvas/Hud/Pip1",
                                 "Canvas/Hud/Pip11", "Canvas/Hud/Level", "Canvas/PauseButton"}) {
            const engine::ScreenRect r = world.Find(part)->Get<engine::Widget>()->Rect();
            EXPECT_TRUE(BesideTheRoad(camera, r, laneEdge, playerZ)) << part << " covers the road";
        }
    }
}

// What the camera cannot show costs a software rasteriser its every corner all the same, so it
// is not sent; what reaches into the view is, wherever its centre lies.
TEST_F(MapScreenTest, ASolidIsDrawnExactlyWhenSomeOfItCanReachTheScreen) {
    struct Case {
        const char* name;
        Vec3 offset;  // from the camera: right, up, ahead
        Vec3 size;
        bool drawn;
    };
    const Case cases[] = {
        {"behind the camera", {0, 0, -6}, {2, 2, 2}, false},
        {"beside the view", {60, 0, 10}, {2, 2, 2}, false},
        {"past where the fog hides everything", {0, 5, 260}, {4, 4, 4}, false},
        {"ahead, on the road", {0, -3, 20}, {2, 2, 2}, true},
        {"its centre behind, its length reaching ahead", {0, -2, -30}, {1, 1, 80}, true},
        {"its centre beside the view, its width reaching in", {40, -2, 30}, {70, 1, 1}, true},
    };
    auto session = StartFirstMap(3, 390, 844);
    RunTo(*session, 2.0);
    engine::World& world = session->world();
    const engine::Object& eye = engine::Camera::Main(world)->object();
    // Along the camera's own axes, so the cases hold however the camera is set.
    const engine::Quat turn = eye.rotation();
    const engine::FramePixels before = Redraw(world);
    ASSERT_LT(renderer_->whole().fogEnd() + 4.0f, 260.0f);
    const int sentBefore = renderer_->lastFrameStats().instances;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Object* probe = world.CreateObject("Probe");
        probe->SetPosition(eye.position() + turn * c.offset);
        probe->SetRotation(turn);
        auto* shape = probe->Add<engine::Shape>();
        shape->size = c.size;
        shape->color = engine::Color{1.0f, 0.0f, 1.0f, 1.0f};
        const engine::FramePixels with = Redraw(world);
        EXPECT_EQ(renderer_->lastFrameStats().instances, sentBefore + (c.drawn ? 1 : 0));
        if (c.drawn) {
            EXPECT_GT(Changed(before, with, {0, 0}, {390, 844}), 50) << "and it shows";
        }
        shape->visible = false;
    }
}

// Small on the screen, a ball is drawn with fewer corners; its outline must stay as round.
TEST_F(MapScreenTest, ABallCoversTheScreenItsTrueOutlineDoesAtEverySize) {
    auto session = StartFirstMap(3, 390, 844);
    RunTo(*session, 2.0);
    engine::World& world = session->world();
    const engine::Camera& camera = *engine::Camera::Main(world);
    const engine::Object& eye = camera.object();
    const float focal = camera.ProjectionMatrix()[1][1] * 844.0f * 0.5f;
    const engine::FramePixels before = Redraw(world);
    // In the clear sky between the HUD and the horizon.
    const Vec2 centre(195.0f, 844.0f - 170.0f);
    for (const float radius : {45.0f, 14.0f, 5.0f}) {
        SCOPED_TRACE(radius);
        const float distance = 0.5f * focal / radius;
        const Vec3 up = (centre.y - 422.0f) / focal * distance * eye.up();
        engine::Object* ball = world.CreateObject("Ball");
        ball->SetPosition(eye.position() + eye.forward() * distance + up);
        auto* shape = ball->Add<engine::Shape>();
        shape->kind = engine::ShapeKind::Sphere;
        shape->color = engine::Color{1.0f, 0.0f, 1.0f, 1.0f};
        const engine::FramePixels with = Redraw(world);
        // Off the view's centre a ball shows as an ellipse, as wide and tall as it is drawn;
        // corners cut off its outline show as pixels missing from it.
        Vec2 low(1e9f), high(-1e9f);
        int covered = 0;
        for (int y = static_cast<int>(centre.y - 2 * radius); y < centre.y + 2 * radius; ++y) {
            for (int x = static_cast<int>(centre.x - 2 * radius); x < centre.x + 2 * radius; ++x) {
                const Vec2 p(static_cast<float>(x), static_cast<float>(y));
                if (Distance(At(before, p), At(with, p)) > 24.0f) {
                    ++covered;
                    low = glm::min(low, p);
                    high = glm::max(high, p);
                }
            }
        }
        const Vec2 half = (high - low + Vec2(1.0f)) * 0.5f;
        EXPECT_NEAR(half.x, radius, radius * 0.15f + 1.0f) << "the ball where it was put";
        const float pi = std::numbers::pi_v<float>;
        EXPECT_NEAR(static_cast<float>(covered), pi * half.x * half.y,
                    pi * (half.x + half.y) * 0.5f + 4.0f)
            << "within half a pixel of the outline all round";
        shape->visible = false;
    }
}
