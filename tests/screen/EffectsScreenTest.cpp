/*
 * Draws the game into off-screen pictures and measures, by counting pixels, whether its effects
 * can be seen. Each row of kEffects stages one effect in a fresh Map and brings a function that
 * hides and shows it; EffectIsVisible draws both states and holds the number of changed pixels
 * against the row's limits. The off call has to come before the on call, since several of these
 * functions note at the off call what the on call must restore. The remaining tests look at the
 * lives bar and the advertisement through chosen points and areas.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Feedback.h"
#include "engine/LocalAdNetwork.h"
#include "engine/Object.h"
#include "engine/UI.h"
#include "player/MapHarness.h"
#include "screen/Pixels.h"
#include "screen/ScreenFixture.h"
#include "traffic/OilObstacle.h"
#include "traffic/SimpleObstacle.h"
#include "traffic/SpikeObstacle.h"
#include "weapons/AfterEffect.h"
#include "weapons/Projectile.h"

using namespace screen_test;
using engine::Vec2;
using engine::Vec3;
using map_test::Map;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kScreenPixels = kWidth * kHeight;

// What puts an effect on the screen, and how to take it away again for a picture without it.
struct Effect {
    const char* name;
    std::function<void(Map&)> stage;
    // May carry state: a std::function can be called through the const Effect even when it holds a
    // mutable lambda, so what the off call stores is still there for the on call.
    std::function<void(Map&, bool)> show;
    int minChanged;           // pixels that must differ between the two pictures
    float tolerance = 40.0f;  // per pixel
    int maxChanged = 0;       // above 0: at most this many, so the effect leaves the road in view
};

std::function<void(Map&, bool)> Toggle(std::string path) {
    return [path](Map& map, bool on) {
        // Looked up afresh at each call, so FindAny has to find the object while it is switched
        // off too.
        engine::Object* o = map.FindAny(path);
        ASSERT_NE(o, nullptr) << path;
        o->SetActive(on);
    };
}

// Those of the objects that are shown, hidden and shown again.
std::function<void(Map&, bool)> ToggleShown(std::vector<std::string> paths) {
    return [paths, shown = std::vector<engine::Object*>()](Map& map, bool on) mutable {
        // The list is made at the off call, while the objects are still in view. Of Damage1 to
        // Damage3, for example, only those shown at that moment are switched on again, so a stage
        // the car has not reached does not appear. An on call with no off call before it does
        // nothing.
        if (!on) {
            shown.clear();
            for (const std::string& path : paths) {
                if (map.Shown(path.c_str())) {
                    shown.push_back(map.FindAny(path));
                }
            }
            ASSERT_FALSE(shown.empty());
        }
        for (engine::Object* o : shown) {
            o->SetActive(on);
        }
    };
}

// Null while the world holds no T, which lets the explosion row ask frame by frame until its cloud
// exists.
template <typename T>
engine::Object* FirstOf(Map& map) {
    T* t = map.world.FindObjectOfType<T>();
    return t ? &t->object() : nullptr;
}

// The first object of a kind, switched off and on; it must exist.
template <typename T>
std::function<void(Map&, bool)> ToggleFirst() {
    // The cast gives the capture the type Object*; a bare nullptr would make it a nullptr_t, which
    // cannot hold the object found later.
    return [held = static_cast<engine::Object*>(nullptr)](Map& map, bool on) mutable {
        // The on call reuses this pointer, so it does not depend on a search finding an object
        // that is switched off.
        if (!on) {
            held = FirstOf<T>(map);
        }
        ASSERT_NE(held, nullptr);
        held->SetActive(on);
    };
}

// Picks up a rocket launcher and presses the fire button, as a player does.
void Arm(Map& map) {
    map.Frames(1);
    // The box appears at the player's own position, so the pick-up needs no driving, only the
    // frame that follows.
    engine::Object* box =
        map.world.Instantiate(map.world.content().GetTemplate("Prefabs/Perks/WeaponBox"),
                              map.PlayerPosition(), engine::IdentityRotation());
    map.Frames(1);
    map.world.Destroy(box);
    map.Frames(1);
    // A failed assertion leaves only this function: the row's stage goes on, and the test stops at
    // its HasFatalFailure check.
    ASSERT_NE(map.player->CurrentWeapon(), nullptr) << "the weapon box was not picked up";
    ASSERT_TRUE(map.Find("Canvas/FireButton")->Get<engine::Button>()->interactable);
}

// Past the weapon's cooldown, which counts from the start of the run.
void PressFire(Map& map) {
    map.Seconds(0.7f);
    map.Find("Canvas/FireButton")->Get<engine::Button>()->Click();
}

// Found by GoogleTest through its argument type, so a failing case prints the effect's name
// instead of the raw bytes of the struct.
void PrintTo(const Effect& effect, std::ostream* out) {
    *out << effect.name;
}

const Effect kEffects[] = {
    {"highlight_marker",
     [](Map& map) {
         map.PlaceCar(map.PlayerLevel(), {4.0f, 0.0f, 14.0f})->HighLight();
         map.Frames(1);
     },
     [](Map& map, bool on) {
         // The cars are collected anew at each call, and a car without a Highlight child is passed
         // over.
         std::vector<NPCCar*> cars;
         map.world.FindObjectsOfType(cars);
         for (NPCCar* car : cars) {
             if (engine::Object* marker = car->object().Find("Highlight")) {
                 marker->SetActive(on);
             }
         }
     },
     120},
    {"merge_flash",
     [](Map& map) {
         map.Frames(1);
         map.Merge();
     },
     [](Map& map, bool on) {
         // The feedback player is switched here, not the object that carries it. At least half of
         // the picture, 259200 of 518400 pixels, has to change.
         map.FindAny("Post-process Volume")->Get<engine::FeedbackPlayer>()->SetEnabled(on);
     },
     kScreenPixels / 2},
    {"merge_burst_and_number",
     [](Map& map) {
         map.Frames(1);
         map.Merge();
         map.Frames(6);
     },
     ToggleShown({"Player/MergeBurst", "Player/MergePopUp"}), 400},
    {"level_up_speed_lines",
     [](Map& map) {
         map.Frames(1);
         map.Merge();
         map.Frames(6);
     },
     Toggle("Player/SpeedLines"), 150},
    // Round the edges only: the road ahead stays in view.
    {"crash_red_edges",
     [](Map& map) {
         // The count must lie between a tenth and six tenths of the picture, 51840 to 311040
         // pixels, so red that spreads over the road fails as surely as red that is too faint.
         map.PastCooldown();
         map.Crash(map_test::kAhead);
     },
     [](Map& map, bool on) {
         map.FindAny("CrashFeedback")->Get<engine::FeedbackPlayer>()->SetEnabled(on);
     },
     kScreenPixels / 10, 40.0f, kScreenPixels * 6 / 10},
    {"pick_up_label",
     [](Map& map) {
         map.Frames(1);
         map.PlaceObject("Prefabs/Perks/WeaponBox", {0.0f, 0.0f, 0.0f});
         map.Frames(3);
     },
     Toggle("Player/PickUpLabel"), 300},
    {"spikes_and_sparks",
     [](Map& map) {
         map.Frames(1);
         map.PlaceObject("Prefabs/Obstacles/Spikes", {1.5f, 0.0f, 0.0f});
         map.Frames(3);
         // Toggle also accepts an object that is already inactive, so this check tells sparks that
         // never started from sparks too small to count.
         ASSERT_TRUE(map.Shown("Player/SparksR"));
     },
     Toggle("Player/SparksR"), 120},
    {"spikes_ahead",
     [](Map& map) {
         map.Frames(1);
         map.PlaceObject("Prefabs/Obstacles/Spikes", {0.0f, 0.0f, 9.0f});
         map.Frames(1);
     },
     ToggleFirst<SpikeObstacle>(), 150},
    {"barrier_ahead",
     [](Map& map) {
         map.Frames(1);
         map.PlaceObject("Prefabs/Obstacles/Barrier", {-4.0f, 0.0f, 9.0f});
         map.Frames(1);
     },
     ToggleFirst<SimpleObstacle>(), 250},
    {"damage_smoke_and_lives_bar",
     [](Map& map) {
         for (int hit = 0; hit < 2; ++hit) {
             map.PastCooldown();
             map.Crash(map_test::kAhead);
         }
         map.PastCooldown();
         // Two hits out of three lives leave one. If a crash had cost nothing, the picture would
         // show the wrong stage of damage.
         ASSERT_EQ(map.gm->lives, 1);
         ASSERT_TRUE(map.Shown("Player/Damage2"));
     },
     ToggleShown({"Player/Damage1", "Player/Damage2", "Player/Damage3"}), 150},
    {"safe_aura",
     [](Map& map) {
         map.PastCooldown();
         map.Crash(map_test::kAhead);
         // Unlike the damage row, this one does not wait out the cooldown after the crash: the
         // aura is looked for five frames later.
         map.Frames(5);
         ASSERT_TRUE(map.Shown("Player/SafeAura"));
     },
     Toggle("Player/SafeAura"), 1200},
    {"oil_skid",
     [](Map& map) {
         map.Frames(1);
         map.PlaceObject("Prefabs/Obstacles/Oil", {0.0f, 0.0f, 0.0f});
         map.Frames(20);
         ASSERT_TRUE(map.player->Skidding());
     },
     // The skid is the car swinging round: drawn once straight for the picture without it.
     [rotation = engine::Quat()](Map& map, bool on) mutable {
         engine::Object& car = map.player->object();
         // The swung angle is kept before the car is set straight, as it could not be recovered
         // afterwards.
         if (!on) {
             rotation = car.localRotation();
         }
         car.SetLocalRotation(on ? rotation : engine::IdentityRotation());
     },
     200},
    {"slow_time_tint",
     [](Map& map) {
         map.Frames(1);
         map.PlaceObject("Prefabs/Perks/SlowTime", {0.0f, 0.0f, 0.0f});
         map.Frames(3);
         ASSERT_LT(map.world.time().timeScale, 0.95f);
     },
     [scale = 1.0f](Map& map, bool on) mutable {
         // The time scale itself is the switch: 1 gives the picture without the tint, and the
         // slowed value is kept for the on call. The row lowers the tolerance from 40 to 12, so a
         // slight shift of colour counts, but it must reach 414720 pixels.
         if (!on) {
             scale = map.world.time().timeScale;
         }
         map.world.time().timeScale = on ? scale : 1.0f;
     },
     kScreenPixels * 8 / 10, 12.0f},
    {"rocket",
     [](Map& map) {
         Arm(map);
         PressFire(map);
         map.Frames(3);
     },
     ToggleFirst<Projectile>(), 60},
    {"explosion",
     [](Map& map) {
         Arm(map);
         // The target is in place before the shot, so the rocket has something to hit.
         map.PlaceCar(map.OtherLevel(), {0.0f, 0.0f, 16.0f});
         PressFire(map);
         // Waiting for the cloud to exist, for at most 90 frames, makes the 12 frames below count
         // from the explosion and not from the shot. The flight time then does not change the
         // cloud's age in the picture.
         ASSERT_TRUE(map.FramesUntil([&] { return FirstOf<AfterEffect>(map) != nullptr; }, 90));
         map.Frames(12);
     },
     // The cloud rides the road towards the car, so it draws a little larger on a faster map.
     ToggleFirst<AfterEffect>(), 600, 40.0f, 1900},
    {"mission_accomplished",
     [](Map& map) {
         map.Frames(1);
         map.world.input().TapKey(engine::Key::N);
         map.Seconds(2.3f);
         ASSERT_TRUE(map.Shown("Canvas/MissionAccomplishedScreen"));
     },
     Toggle("Canvas/MissionAccomplishedScreen"), kScreenPixels / 2},
    {"loading_screen", [](Map& map) { map.Frames(2); }, Toggle("Canvas/LoadingScreen"),
     kScreenPixels * 8 / 10},
    {"advertisement_placeholder",
     [](Map& map) {
         map.LoseAllLives();
         // The continue button is not expected at once; the check below looks for it 2.5 seconds
         // after the last life is lost.
         map.Seconds(2.5f);
         ASSERT_TRUE(map.Shown("Canvas/GameOverScreen/ContinueButton"));
         map.Tap(*map.Find("Canvas/GameOverScreen/ContinueButton")->Get<engine::Button>());
         ASSERT_TRUE(map.Find(engine::LocalAdNetwork::kPlaceholderPath));
     },
     [](Map& map, bool on) {
         engine::Object* ad = map.FindAny(std::string("LocalAdNetwork/Advertisement"));
         ASSERT_NE(ad, nullptr);
         ad->SetActive(on);
     },
     kScreenPixels / 2},
};

class EffectsScreenTest : public ScreenTest, public testing::WithParamInterface<Effect> {};

}  // namespace

// Each effect changes the picture where it shows: drawn once with it and once without it.
TEST_P(EffectsScreenTest, EffectIsVisible) {
    const Effect& effect = GetParam();
    Map map;
    DrawInto(map.world, kWidth, kHeight);
    effect.stage(map);
    // An ASSERT inside a stage returns from that lambda only, so the failure has to be asked for
    // here; otherwise a half-staged map would be drawn and compared.
    if (HasFatalFailure()) {
        return;
    }
    // This row's stage merely runs two frames and does not bring up the screen, so it is switched
    // on by hand for the first picture.
    if (std::string(effect.name) == "loading_screen") {
        effect.show(map, true);
    }
    const engine::FramePixels with = Redraw(map.world);
    // Written before the limits are checked, so an effect that fails still leaves its picture,
    // such as effect_rocket.png.
    WritePng(with, std::filesystem::path(POWERLANE_TEST_SHOTS_DIR) /
                       (std::string("effect_") + effect.name + ".png"));
    effect.show(map, false);
    const engine::FramePixels without = Redraw(map.world);
    effect.show(map, true);
    const int changed = Changed(with, without, {0, 0}, {kWidth, kHeight}, effect.tolerance);
    EXPECT_GE(changed, effect.minChanged) << effect.name << " hardly shows";
    if (effect.maxChanged > 0) {
        EXPECT_LE(changed, effect.maxChanged) << effect.name << " hides too much of the road";
    }
}

INSTANTIATE_TEST_SUITE_P(Screen, EffectsScreenTest, testing::ValuesIn(kEffects),
                         [](const testing::TestParamInfo<Effect>& each) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(each.param.name);
                         });

// A crash takes one segment of the lives bar: it breaks off and falls, and the place it left
// shows the bar's empty colour.
TEST_F(ScreenTest, LostLifeBreaksItsSegmentOffTheLivesBar) {
    Map map;
    DrawInto(map.world, kWidth, kHeight);
    map.PastCooldown();
    map.Crash(map_test::kAhead);
    map.Frames(1);
    const engine::FramePixels frame = Redraw(map.world);
    const engine::Image* bar = map.Find("Canvas/Hud/LivesBar")->Get<engine::Image>();
    // One of three lives is gone, so the bar is two thirds full.
    ASSERT_NEAR(bar->fillAmount, 2.0f / 3.0f, 1e-3f);
    const auto segment = [&](int i) {
        return map.Find(("Canvas/Hud/Life" + std::to_string(i)).c_str())->Get<engine::Image>();
    };
    for (const int i : {1, 2}) {
        EXPECT_LT(Distance(At(frame, segment(i)->Rect().center()), Of(segment(i)->color)), 30.0f)
            << "life " << i << " is still drawn";
    }
    const engine::Image* lost = segment(3);
    EXPECT_LT(lost->color.a, 0.5f) << "the lost life is drawn empty";
    engine::Object* piece = map.Find("Canvas/Hud/BrokenLife");
    ASSERT_TRUE(piece->activeInHierarchy()) << "the lost segment breaks off";
    // Screen y grows upwards here, so falling means a smaller y. The piece must sink by more than
    // 10 within 20 frames and be inactive after 60 more.
    const float startY = piece->Get<engine::Image>()->Rect().center().y;
    map.Frames(20);
    EXPECT_LT(piece->Get<engine::Image>()->Rect().center().y, startY - 10.0f) << "and falls";
    map.Frames(60);
    EXPECT_FALSE(piece->activeInHierarchy()) << "then it is gone";
}

TEST_F(ScreenTest, AdvertisementCoversTheScreenAndShowsItsCloseButton) {
    Map map;
    DrawInto(map.world, kWidth, kHeight);
    map.LoseAllLives();
    map.Seconds(2.5f);
    map.Tap(*map.Find("Canvas/GameOverScreen/ContinueButton")->Get<engine::Button>());
    const engine::Object* ad = map.Find(engine::LocalAdNetwork::kPlaceholderPath);
    ASSERT_NE(ad, nullptr);
    const engine::FramePixels frame = Redraw(map.world);
    const Rgb backdrop = Of(ad->Get<engine::Image>()->color);
    // The backdrop's own colour must fill more than 414720 of the 518400 pixels; the rest is room
    // for texts and the button.
    EXPECT_GT(Matching(frame, {0, 0}, {kWidth, kHeight}, backdrop, 12.0f), kScreenPixels * 8 / 10)
        << "the placeholder covers the game";
    const engine::Button* close =
        map.Find(engine::LocalAdNetwork::kCloseButtonPath)->Get<engine::Button>();
    const engine::ScreenRect r = close->Rect();
    // The maximum is the edge just past the last pixel: a button that ends at 540 has its last
    // column at 539, hence the step back by one.
    EXPECT_TRUE(Inside(frame, r.min) && Inside(frame, r.max - Vec2(1.0f))) << "on the screen";
    // Sampled 6% in from the left edge, at half height, to meet the face and not the label: on a
    // button 200 wide that is 12 pixels in.
    EXPECT_LT(Distance(At(frame, {r.min.x + r.size().x * 0.06f, r.center().y}), Of(close->color)),
              40.0f)
        << "the close button's face";
    EXPECT_GT(Matching(frame, r.min, r.max, {20, 20, 25}, 60.0f), 30) << "its label";
}
