#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {

enum class TweenKind {
    Move,           // by `amount` in local units, eased from the start pose
    Rotate,         // by `amount` degrees
    Scale,          // by `amount` added to the start scale
    PunchPosition,  // out by `amount` and back, shaking less and less
    PunchScale,
    PunchRotation,
    Shake,  // jitter of up to `amount` that fades out
    Spin,   // `amount` degrees per second, for as long as it plays; restarting never rewinds it
};

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack, InOutSine };

// One named animation of an object's local transform.
struct Tween {
    std::string id;
    TweenKind kind = TweenKind::Move;
    Vec3 amount{0.0f};
    float duration = 1.0f;
    float delay = 0.0f;
    Ease ease = Ease::OutQuad;
    int loops = 1;      // -1 repeats for ever
    bool yoyo = false;  // every other loop plays backwards
    int vibrato = 10;   // oscillations of the punches and shakes
    bool autoPlay = false;
};

// The tweens of one object, played by id. Each plays from the pose the object has when it starts
// and, when restarted while playing, first goes back to that pose. Time is game time.
class TweenAnimator : public Behaviour {
public:
    std::vector<Tween> tweens;

    void Restart(std::string_view id);
    void PlayAll();  // plays those that are not playing
    void RestartAll();
    void Stop(std::string_view id);
    bool IsPlaying(std::string_view id) const;
    bool AnyPlaying() const;

    void Start() override;
    void Update() override;

private:
    struct State {
        bool playing = false;
        float elapsed = 0.0f;
        Vec3 startPosition{0.0f};
        Quat startRotation = IdentityRotation();
        Vec3 startScale{1.0f};
        bool hasStart = false;
    };

    void Begin(size_t index);
    void Rewind(size_t index);
    void Apply(size_t index, float t);
    void Sync() { states_.resize(tweens.size()); }

    std::vector<State> states_;
};

float Evaluate(Ease ease, float t);

}  // namespace engine
