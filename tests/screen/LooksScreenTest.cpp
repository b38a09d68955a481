#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Shape.h"
#include "engine/backend/WidgetPainter.h"
#include "player/MapHarness.h"
#include "screen/ColourVision.h"
#include "screen/Pixels.h"
#include "screen/ScreenFixture.h"

using namespace screen_test;
using engine::Vec2;
using engine::Vec3;
using map_test::Map;
using map_test::MapOptions;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kFirstMap = 2;
constexpr int kMaps = 8;
constexpr int kLevels = 11;
const Rgb kTrim{46, 242, 255};  // the player's own cyan

struct ScreenBox {
    Vec2 min, max;
};

// Where an object's solids lie on the screen.
ScreenBox OnScreen(const engine::World& world, const engine::Object& object) {
    std::vector<engine::Shape*> shapes;
    object.GetAllInChildren(shapes);
    const engine::Camera* camera = engine::Camera::Main(world);
    ScreenBox box{Vec2(1e9f), Vec2(-1e9f)};
    for (const engine::Shape* shape : shapes) {
        if (!shape->visible) {
            continue;
        }
        const engine::Bounds b = shape->bounds();
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 p((corner & 1) ? b.max.x : b.min.x, (corner & 2) ? b.max.y : b.min.y,
                         (corner & 4) ? b.max.z : b.min.z);
            const Vec2 s(camera->WorldToScreenPoint(p));
            box.min = glm::min(box.min, s);
            box.max = glm::max(box.max, s);
        }
    }
    return box;
}

// The colour a car's body shows in the frame: the pixels of its box that are a lit shade of its
// paint, the best-lit of them (the faces that look up), averaged.
Rgb BodyInFrame(const engine::FramePixels& frame, const ScreenBox& box, Rgb paint) {
    std::vector<Rgb> matches;
    for (int y = static_cast<int>(box.min.y); y < static_cast<int>(box.max.y); ++y) {
        for (int x = static_cast<int>(box.min.x); x < static_cast<int>(box.max.x); ++x) {
            const Vec2 p(static_cast<float>(x), static_cast<float>(y));
            if (Inside(frame, p) && LitShadeOf(At(frame, p), paint, 20.0f)) {
                matches.push_back(At(frame, p));
            }
        }
    }
    std::sort(matches.begin(), matches.end(),
              [](Rgb a, Rgb b) { return a.r + a.g + a.b > b.r + b.g + b.b; });
    matches.resize(std::max<size_t>(1, matches.size() / 3));
    Rgb sum{0, 0, 0};
    for (const Rgb& m : matches) {
        sum = {sum.r + m.r, sum.g + m.g, sum.b + m.b};
    }
    const auto n = static_cast<float>(matches.size());
    return {sum.r / n, sum.g / n, sum.b / n};
}

Rgb PaintOf(const engine::Object& car) {
    return Of(car.Find("Cube")->Get<engine::Shape>()->color);
}

}  // namespace

// In every map and at any level, the player's car wears a trim no traffic car of its level has:
// its cyan shows inside the player's box and not inside the other car's.
TEST_F(ScreenTest, PlayersCarIsToldApartFromATrafficCarOfItsLevel) {
    struct Case {
        int map;
        int merges;
    };
    for (const Case c :
         {Case{kFirstMap, 0}, Case{kFirstMap, 7}, Case{kFirstMap + 6, 0}, Case{kFirstMap + 6, 4}}) {
        const std::string name =
            "map " + std::to_string(c.map - 1) + ", level " + std::to_string(2 << c.merges);
        SCOPED_TRACE(name);
        MapOptions options;
        options.buildIndex = c.map;
        Map map(options);
        DrawInto(map.world, kWidth, kHeight);
        for (int i = 0; i < c.merges; ++i) {
            map.Merge();
        }
        map.Seconds(1.5f);
        NPCCar* traffic = map.PlaceCar(map.PlayerLevel(), {6.0f, 0.0f, 0.0f});
        map.Frames(1);
        const engine::FramePixels frame =
            Picture("looks_player_beside_traffic_map" + std::to_string(c.map - 1) + "_level" +
                    std::to_string(2 << c.merges));
        const ScreenBox mine = OnScreen(map.world, map.player->object());
        const ScreenBox theirs = OnScreen(map.world, traffic->object());
        const int trimOnMine = Matching(frame, mine.min, mine.max, kTrim, 45.0f);
        const int trimOnTheirs = Matching(frame, theirs.min, theirs.max, kTrim, 45.0f);
        EXPECT_GT(trimOnMine, 300);
        EXPECT_LT(trimOnTheirs, trimOnMine / 20) << trimOnMine << " on the player's car";
    }
}

// Every map has its own sky, light and roadside: no two maps' frames look alike.
TEST_F(ScreenTest, EveryMapLooksUnlikeEveryOther) {
    std::vector<engine::FramePixels> frames;
    for (int i = 0; i < kMaps; ++i) {
        MapOptions options;
        options.buildIndex = kFirstMap + i;
        Map map(options);
        DrawInto(map.world, kWidth, kHeight);
        map.Seconds(2.0f);
        frames.push_back(Picture("looks_map" + std::to_string(i + 1)));
    }
    for (int a = 0; a < kMaps; ++a) {
        for (int b = a + 1; b < kMaps; ++b) {
            const int changed = Changed(frames[a], frames[b], {0, 0}, {kWidth, kHeight}, 30.0f);
            EXPECT_GT(changed, kWidth * kHeight / 10)
                << "maps " << a + 1 << " and " << b + 1 << " look alike";
        }
    }
}

// A car's number shows in full from the player's car to well ahead and fades only far off, on
// every map: a short fog once turned the fade round, hiding the near numbers and showing the far.
TEST_F(ScreenTest, OnEveryMapTheNumbersNearThePlayerShowAndOnlyFarOnesFade) {
    for (int i = 0; i < kMaps; ++i) {
        SCOPED_TRACE("map " + std::to_string(i + 1));
        MapOptions options;
        options.buildIndex = kFirstMap + i;
        Map map(options);
        DrawInto(map.world, 390, 844);
        map.Seconds(1.0f);
        const engine::Camera& camera = *engine::Camera::Main(map.world);
        const float playerZ = map.world.Find("Player")->position().z;
        const float fogStart = renderer_->whole().fogStart();
        const float fogEnd = renderer_->whole().fogEnd();
        const auto fade = [&](float ahead) {
            const float depth = camera.WorldToScreenPoint({0.0f, 1.8f, playerZ + ahead}).z;
            return engine::NumberFade(depth, fogStart, fogEnd);
        };
        for (const float ahead : {0.0f, 15.0f, 30.0f}) {
            EXPECT_FLOAT_EQ(fade(ahead), 1.0f) << ahead << " ahead of the player";
        }
        EXPECT_FLOAT_EQ(fade(fogEnd), 0.0f) << "in the fog";
    }
}

// The cars of every two levels stay apart in a real frame for a player with any of the three
// kinds of colour blindness (and without): at least 20 apart in CIELAB.
TEST_F(ScreenTest, LevelsStayApartUnderSimulatedColourBlindness) {
    Map map;
    DrawInto(map.world, kWidth, kHeight);
    map.Seconds(1.5f);
    std::vector<NPCCar*> cars;
    for (int level = 0; level < kLevels; ++level) {
        const float x = -10.0f + 4.0f * static_cast<float>(level % 6);
        const float z = level < 6 ? 12.0f : 24.0f;
        cars.push_back(map.PlaceCar(level, {x, 0.0f, z}));
    }
    map.Frames(1);
    const engine::FramePixels frame = Picture("looks_every_level");
    std::vector<Rgb> seen;
    for (NPCCar* car : cars) {
        seen.push_back(
            BodyInFrame(frame, OnScreen(map.world, car->object()), PaintOf(car->object())));
    }
    for (const Vision vision : kVisions) {
        for (int a = 0; a < kLevels; ++a) {
            for (int b = a + 1; b < kLevels; ++b) {
                EXPECT_GE(DeltaE(Seen(seen[a], vision), Seen(seen[b], vision)), 20.0f)
                    << (2 << a) << " and " << (2 << b) << " under " << NameOf(vision);
            }
        }
    }
}

// Without colour, a level still shows by its car's shape family (its height and outline from
// behind) and the stripes on it: no two levels share both.
TEST_F(ScreenTest, EveryLevelHasItsOwnShapeAndStripes) {
    Map map;
    std::vector<std::pair<int, int>> cues;
    for (int level = 0; level < kLevels; ++level) {
        NPCCar* car = map.PlaceCar(level, {0.0f, 0.0f, 30.0f + 8.0f * static_cast<float>(level)});
        const engine::Object& o = car->object();
        float top = 0.0f;
        std::vector<engine::Shape*> shapes;
        o.GetAllInChildren(shapes);
        for (const engine::Shape* s : shapes) {
            top = std::max(top, s->bounds().max.y - o.position().y);
        }
        int stripes = 0;
        for (const auto& child : o.children()) {
            stripes += child->name().starts_with("Stripe") ? 1 : 0;
        }
        cues.push_back({static_cast<int>(top * 5.0f + 0.5f), stripes});  // height in fifths
    }
    for (int a = 0; a < kLevels; ++a) {
        for (int b = a + 1; b < kLevels; ++b) {
            EXPECT_NE(cues[a], cues[b]) << (2 << a) << " and " << (2 << b) << " look alike";
        }
    }
}
