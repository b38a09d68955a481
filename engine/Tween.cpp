/*
 * Animates an object's local transform by computing offsets from a pose saved when each tween
 * begins. Begin saves the pose, Update turns elapsed game time into a loop number and a position t
 * within it, and Apply writes the resulting pose. Spin is the exception: it adds to the current
 * rotation each frame. states_ runs parallel to tweens by index, so Sync must match their lengths
 * before a state is indexed. When several tweens write the same channel, the later one in the list
 * overwrites the earlier.
 */
#include "engine/Tween.h"

#include <cmath>

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

float Evaluate(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1.0f - 2 * (1.0f - t) * (1.0f - t);
        // Overshoots before settling: t = 0.5 gives about 1.09, while 0 and 1 still map to 0 and
        // 1.
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
            const float u = t - 1.0f;
            return 1.0f + c3 * u * u * u + c1 * u * u;
        }
        case Ease::InOutSine:
            return 0.5f - 0.5f * std::cos(t * 3.14159265f);
    }
    return t;
}

namespace {

// A decaying oscillation from 0 out and back to 0 over t in [0, 1].
float Punch(float t, int vibrato) {
    // Vibrato counts half waves: at 10, the first peak comes at t = 0.05 with a height of 0.95.
    return std::sin(t * 3.14159265f * static_cast<float>(vibrato)) * (1.0f - t);
}

// Deterministic jitter: the game's random source is not touched, so an animation never changes
// what the traffic generator draws.
Vec3 Jitter(float t, int vibrato) {
    // The unequal frequencies and phase shifts keep the three axes from moving in step.
    const float phase = t * static_cast<float>(vibrato) * 6.2831853f;
    return Vec3(std::sin(phase * 1.0f), std::sin(phase * 1.37f + 1.1f),
                std::sin(phase * 0.73f + 2.3f));
}

}  // namespace

void TweenAnimator::Start() {
    Sync();
    for (size_t i = 0; i < tweens.size(); ++i) {
        // A tween already playing by now is left alone rather than started over.
        if (tweens[i].autoPlay && !states_[i].playing) {
            Begin(i);
        }
    }
}

void TweenAnimator::Begin(size_t i) {
    Sync();
    State& s = states_[i];
    // Going back first keeps restarts from adding up: a move by 2 from 0, restarted at 1.5, ends
    // at 2 again and not at 3.5. A tween that was stopped or has ended is not rewound, so it
    // begins from wherever the object stands.
    if (s.playing && tweens[i].kind != TweenKind::Spin) {
        Rewind(i);
    }
    const Object& o = object();
    s.startPosition = o.localPosition();
    s.startRotation = o.localRotation();
    s.startScale = o.localScale();
    s.hasStart = true;
    s.playing = true;
    s.elapsed = 0.0f;
}

void TweenAnimator::Rewind(size_t i) {
    const State& s = states_[i];
    if (!s.hasStart) {
        return;
    }
    Object& o = object();
    // Restores just the channel this tween drives, leaving the others to the tweens that move
    // them.
    switch (tweens[i].kind) {
        case TweenKind::Move:
        case TweenKind::PunchPosition:
        case TweenKind::Shake:
            o.SetLocalPosition(s.startPosition);
            break;
        case TweenKind::Rotate:
        case TweenKind::PunchRotation:
            o.SetLocalRotation(s.startRotation);
            break;
        case TweenKind::Scale:
        case TweenKind::PunchScale:
            o.SetLocalScale(s.startScale);
            break;
        case TweenKind::Spin:
            break;
    }
}

void TweenAnimator::Restart(std::string_view id) {
    for (size_t i = 0; i < tweens.size(); ++i) {
        // Tweens may share an id, and all that match restart together.
        if (tweens[i].id == id) {
            Begin(i);
        }
    }
}

void TweenAnimator::PlayAll() {
    Sync();
    for (size_t i = 0; i < tweens.size(); ++i) {
        if (!states_[i].playing) {
            Begin(i);
        }
    }
}

void TweenAnimator::RestartAll() {
    for (size_t i = 0; i < tweens.size(); ++i) {
        Begin(i);
    }
}

void TweenAnimator::Stop(std::string_view id) {
    Sync();
    for (size_t i = 0; i < tweens.size(); ++i) {
        if (tweens[i].id == id) {
            // The object keeps the pose it has reached; nothing is rewound.
            states_[i].playing = false;
        }
    }
}

bool TweenAnimator::IsPlaying(std::string_view id) const {
    // A const method cannot call Sync, so a tween added since the last one has no state yet and
    // reads as not playing.
    for (size_t i = 0; i < tweens.size() && i < states_.size(); ++i) {
        if (tweens[i].id == id && states_[i].playing) {
            return true;
        }
    }
    return false;
}

bool TweenAnimator::AnyPlaying() const {
    for (const State& s : states_) {
        if (s.playing) {
            return true;
        }
    }
    return false;
}

void TweenAnimator::Update() {
    const float dt = world().time().deltaTime;
    for (size_t i = 0; i < states_.size() && i < tweens.size(); ++i) {
        State& s = states_[i];
        if (!s.playing) {
            continue;
        }
        const Tween& tw = tweens[i];
        s.elapsed += dt;
        if (tw.kind == TweenKind::Spin) {
            // Scaled by the frame's own step, so delay, duration and loops have no effect on a
            // spin.
            object().SetLocalRotation(object().localRotation() * EulerDegrees(tw.amount * dt));
            continue;
        }
        const float active = s.elapsed - tw.delay;
        if (active < 0.0f) {
            continue;
        }
        // The minimum avoids a division by zero for a tween without duration.
        const float duration = std::max(tw.duration, 1e-4f);
        const int loop = static_cast<int>(active / duration);
        if (tw.loops >= 0 && loop >= tw.loops) {
            // With yoyo, an even number of loops finishes on a backward one, so two loops end at t
            // = 0 and three at t = 1.
            const bool endsBackwards = tw.yoyo && tw.loops % 2 == 0;
            // Sets the exact end pose, since the frame that crosses the end seldom lands on it.
            Apply(i, endsBackwards ? 0.0f : 1.0f);
            s.playing = false;
            continue;
        }
        // With a duration of 0.5, active = 1.2 is loop 2 at t = 0.4. With yoyo, active = 0.7 is
        // loop 1, where 0.4 is turned into 0.6.
        float t = (active - static_cast<float>(loop) * duration) / duration;
        if (tw.yoyo && loop % 2 == 1) {
            t = 1.0f - t;
        }
        Apply(i, t);
    }
}

void TweenAnimator::Apply(size_t i, float t) {
    const Tween& tw = tweens[i];
    const State& s = states_[i];
    Object& o = object();
    // Used by move, rotate and scale; the punches and the shake take the raw t, so their ease is
    // ignored.
    const float e = Evaluate(tw.ease, t);
    switch (tw.kind) {
        case TweenKind::Move:
            o.SetLocalPosition(s.startPosition + tw.amount * e);
            break;
        case TweenKind::Rotate:
            o.SetLocalRotation(s.startRotation * EulerDegrees(tw.amount * e));
            break;
        case TweenKind::Scale:
            o.SetLocalScale(s.startScale + tw.amount * e);
            break;
        case TweenKind::PunchPosition:
            o.SetLocalPosition(s.startPosition + tw.amount * Punch(t, tw.vibrato));
            break;
        case TweenKind::PunchScale:
            o.SetLocalScale(s.startScale + tw.amount * Punch(t, tw.vibrato));
            break;
        case TweenKind::PunchRotation:
            o.SetLocalRotation(s.startRotation * EulerDegrees(tw.amount * Punch(t, tw.vibrato)));
            break;
        case TweenKind::Shake:
            // The fade reaches 0 at t = 1, which puts the object back on its start position.
            o.SetLocalPosition(s.startPosition + tw.amount * Jitter(t, tw.vibrato) * (1.0f - t));
            break;
        case TweenKind::Spin:
            break;
    }
}

}  // namespace engine
