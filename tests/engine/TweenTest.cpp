/*
 * Plays tweens on one object in a small world and checks where the object stands at given game
 * times. Animated builds the world, hands over the tweens and runs the start step; a test then
 * starts tweens by id through the animator and steps the clock in whole frames. Positions come
 * from the object itself, so the animator, the easing and the world's clock are tested together.
 */
#include "engine/Tween.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/World.h"

using namespace engine;

namespace {

// Binary fractions keep the game clock exact.
constexpr float kFrame = 1.0f / 64.0f;

// The world is declared first because the initialisers of object and animator use it; both
// pointers are valid only as long as it lives.
struct Animated {
    World world;
    Object* object = world.CreateObject("Animated");
    TweenAnimator* animator = object->Add<TweenAnimator>();

    explicit Animated(std::vector<Tween> tweens) {
        // The tweens must be in place before the start step, since a tween with autoPlay is
        // expected to be running right after it.
        animator->tweens = std::move(tweens);
        world.Step(kFrame);  // the start step
    }
    void Seconds(float s) {
        // Rounds to the nearest whole frame: 0.25 s makes 16 steps of 1/64 s.
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5f); ++i) {
            world.Step(kFrame);
        }
    }
    float X() const { return object->localPosition().x; }
};

// The duration stays at its default, which the expected positions take to be 1 s; linear easing
// then gives x = 8 * t.
Tween Move(Ease ease = Ease::Linear) {
    return {.id = "move", .kind = TweenKind::Move, .amount = {8, 0, 0}, .ease = ease};
}

}  // namespace

TEST(Tween, EasesRunFromZeroToOneThroughTheirMidpoints) {
    struct Case {
        Ease ease;
        float half;
    };
    // At the midpoint InQuad gives 0.5 * 0.5 = 0.25 and OutQuad mirrors it to 0.75, while the
    // symmetric curves pass through 0.5.
    for (const Case c :
         {Case{Ease::Linear, 0.5f}, Case{Ease::InQuad, 0.25f}, Case{Ease::OutQuad, 0.75f},
          Case{Ease::InOutQuad, 0.5f}, Case{Ease::InOutSine, 0.5f}}) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(Evaluate(c.ease, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 1e-6f);
        EXPECT_NEAR(Evaluate(c.ease, 1.0f), 1.0f, 1e-6f);
    }
    EXPECT_NEAR(Evaluate(Ease::OutBack, 1.0f), 1.0f, 1e-5f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f) << "OutBack overshoots before it settles";
}

// Where a move of 8 units over 1 s stands at given times, by its delay, loops and yoyo.
TEST(Tween, MovePlaysItsDelayLoopsAndYoyoAndStopsAtItsEnd) {
    struct Case {
        const char* name;
        float delay;
        int loops;
        bool yoyo;
        // Times must rise within a case, because the loop steps by the difference from the
        // previous one.
        std::vector<std::pair<float, float>> xAt;  // (seconds after the start, x)
        bool playingAtEnd;
    };
    // A yoyo runs each second loop backwards: at 1.25 s the way back is a quarter done, so x is 8
    // - 2 = 6, and two loops end at 0 while three end at 8. A delay shifts the whole move, so 1 s
    // with a delay of 0.5 s gives 4. With loops at -1 the move repeats without end, and 10.5 s is
    // halfway through the eleventh loop.
    const Case cases[] = {
        {"once", 0.0f, 1, false, {{0.25f, 2.0f}, {0.5f, 4.0f}, {2.0f, 8.0f}}, false},
        {"delayed", 0.5f, 1, false, {{0.25f, 0.0f}, {1.0f, 4.0f}, {2.0f, 8.0f}}, false},
        {"two loops", 0.0f, 2, false, {{1.25f, 2.0f}, {3.0f, 8.0f}}, false},
        {"yoyo twice", 0.0f, 2, true, {{1.25f, 6.0f}, {3.0f, 0.0f}}, false},
        {"yoyo three times", 0.0f, 3, true, {{2.25f, 2.0f}, {4.0f, 8.0f}}, false},
        {"for ever", 0.0f, -1, false, {{10.5f, 4.0f}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tween tween = Move();
        tween.delay = c.delay;
        tween.loops = c.loops;
        tween.yoyo = c.yoyo;
        Animated a({tween});
        a.animator->Restart("move");
        float now = 0.0f;
        for (const auto& [at, x] : c.xAt) {
            a.Seconds(at - now);
            now = at;
            EXPECT_NEAR(a.X(), x, 1e-3f) << "at " << at << " s";
        }
        // The last time of each finite case lies past its end, so the tween must have stopped by
        // then.
        EXPECT_EQ(a.animator->IsPlaying("move"), c.playingAtEnd);
    }
}

TEST(Tween, RestartGoesBackToItsStartPoseAndStoppedTimeHoldsIt) {
    Animated a({Move()});
    a.animator->Restart("move");
    a.Seconds(0.5f);
    ASSERT_NEAR(a.X(), 4.0f, 1e-3f);
    a.animator->Restart("move");
    // No step lies between the restart and this check, so Restart itself must put the object back.
    // Had it taken x = 4 as the new start, the move would end at 12.
    EXPECT_NEAR(a.X(), 0.0f, 1e-3f) << "a restart plays from the first start pose";
    a.Seconds(2.0f);
    EXPECT_NEAR(a.X(), 8.0f, 1e-3f) << "restarts must not add up";

    // A finished tween plays again from wherever the object is then.
    a.object->SetLocalPosition({0, 0, 0});
    a.animator->Restart("move");
    // The world still steps 64 frames here, but with a time scale of 0 they add no game time.
    a.world.time().timeScale = 0.0f;
    a.Seconds(1.0f);
    EXPECT_NEAR(a.X(), 0.0f, 1e-3f) << "tweens run on game time";
    a.world.time().timeScale = 1.0f;
    a.Seconds(2.0f);
    EXPECT_NEAR(a.X(), 8.0f, 1e-3f);
}

TEST(Tween, PunchAndShakeEndWhereTheyStarted) {
    for (const TweenKind kind : {TweenKind::PunchPosition, TweenKind::Shake}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Animated a({{.id = "hit", .kind = kind, .amount = {1, 1, 0}, .duration = 0.5f}});
        // Moved before Restart, so that 3 is the pose the punch or shake starts from and must
        // return to.
        a.object->SetLocalPosition({3, 0, 0});
        a.animator->Restart("hit");
        float furthest = 0.0f;
        // 40 frames are 0.625 s, a little past the duration of 0.5 s.
        for (int frame = 0; frame < 40; ++frame) {
            a.Seconds(kFrame);
            // Without the largest distance, a tween that did nothing would pass the check of its
            // end position.
            furthest = std::max(furthest, std::abs(a.X() - 3.0f));
        }
        EXPECT_GT(furthest, 0.1f) << "it never moved";
        EXPECT_NEAR(a.X(), 3.0f, 1e-4f);
        EXPECT_FALSE(a.animator->IsPlaying("hit"));
    }
}

TEST(Tween, PlayAllStartsOnlyWhatIsNotPlayingAndAutoPlayStartsByItself) {
    Tween grow{.id = "grow", .kind = TweenKind::Scale, .amount = {1, 1, 1}, .ease = Ease::Linear};
    Tween spin{.id = "spin", .kind = TweenKind::Spin, .amount = {0, 90, 0}, .autoPlay = true};
    Animated a({Move(), grow, spin});
    EXPECT_TRUE(a.animator->IsPlaying("spin"));
    EXPECT_FALSE(a.animator->IsPlaying("move"));
    a.animator->Restart("move");
    a.Seconds(0.5f);
    // The move is at 4 here and must go on to 6 after another 0.25 s, while grow starts now and
    // adds a quarter of its amount to a scale of 1.
    a.animator->PlayAll();
    a.Seconds(0.25f);
    EXPECT_NEAR(a.X(), 6.0f, 1e-3f) << "PlayAll restarted a tween that was playing";
    EXPECT_NEAR(a.object->localScale().x, 1.25f, 1e-3f);

    a.animator->RestartAll();
    EXPECT_NEAR(a.X(), 0.0f, 1e-3f);
    // Stop leaves the object where it is and touches no other tween: grow, restarted just before,
    // is only halfway after 0.5 s.
    a.animator->Stop("move");
    a.Seconds(0.5f);
    EXPECT_NEAR(a.X(), 0.0f, 1e-3f) << "a stopped tween moved";
    EXPECT_TRUE(a.animator->AnyPlaying());
}
