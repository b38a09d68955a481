#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "player/PlayerController.h"
#include "run/GameManager.h"
#include "traffic/CarsGenerator.h"
#include "traffic/NPCCar.h"
#include "traffic/OilObstacle.h"
#include "traffic/SlowTimePerk.h"
#include "traffic/SpikeObstacle.h"
#include "traffic/WeaponBox.h"

namespace powerlane {
namespace {

// The plan places the car in cells of half a unit, across the widest road the car may steer on;
// the cells past the car's own reach are walled off.
constexpr float kMinX = -13.0f;
constexpr float kCell = 0.5f;
constexpr int kCells = 53;
constexpr int kMaxSteps = 80;
// Units a game second for a full deflection, before oil, spikes or a hit change it.
constexpr float kNominalGain = 8.0f;

// Costs of one step in a cell. A crash must outweigh anything a clean path can collect.
constexpr float kCrash = 10000.0f;
constexpr float kOil = 2500.0f;
constexpr float kSpikes = 1500.0f;
constexpr float kTight = 300.0f;
constexpr float kNearMiss = 3.0f;
// Waiting in a car's way until the last moment leaves nothing for a misjudged pace.
constexpr float kShadow = 20.0f;
constexpr float kShadowSeconds = 0.8f;
constexpr float kMerge = 8000.0f;
constexpr float kWeaponReward = 400.0f;
constexpr float kSlowTimeReward = 150.0f;
// A crash right after a merge still leaves the level gained: worth it with lives to spare, not
// with the last one.
float SpoiledMerge(int lives) {
    return lives >= 3 ? 0.6f * kMerge : lives == 2 ? 0.9f * kMerge : 3.0f * kMerge;
}
// Kept between the car and what it avoids: the car follows the plan's cells to within a tenth of
// a unit or so.
constexpr float kHardMargin = 0.12f;
constexpr float kTightMargin = 0.4f;
constexpr float kSoftMargin = 0.8f;
// A merge should be a clear hit, not a graze that rounding turns into a miss.
constexpr float kMergeInset = 0.35f;

// The level-up punch scales the car by up to 1.32 in its first tenth of a second and 1.18 in its
// second beat; later beats are small.
constexpr float kSwell = 1.32f;
constexpr double kSwellSeconds = 0.32;
constexpr double kPunchSeconds = 0.55;
float Swell(double t) {
    return t < 0.12 ? kSwell : t < 0.32 ? 1.18f : t < 0.52 ? 1.06f : 1.0f;
}

// After a crash the controls freeze for up to two thirds of a second (a frame to spare here), and
// the steering, scaled like the road's speed, is back at full strength about a second after it.
constexpr double kFreeze = 0.7;
constexpr double kSteerBack = 1.05;
constexpr float kRecovery = 1.0f;
constexpr float kCruiseSag = 2.0f;  // units a second, each second
// The smallest deflection that gets past the joystick's dead zone with room to spare.
constexpr float kProbe = 0.12f;

// A rocket is 0.8 wide and 1.4 long.
constexpr float kRocketHalfWidth = 0.4f;
constexpr float kRocketHalfLength = 0.7f;
constexpr float kFireRange = 70.0f;
constexpr double kFireInterval = 0.7;  // game seconds, a little over the launcher's cooldown

// Marks of the grid: no one, or more than one thing.
constexpr int16_t kNone = -1;
constexpr int16_t kMany = -2;

float CellX(int c) {
    return kMinX + kCell * static_cast<float>(c);
}
int CellOf(float x) {
    return std::clamp(static_cast<int>(std::lround((x - kMinX) / kCell)), 0, kCells - 1);
}

// Cells whose centre lies in [lo, hi].
void CellsWithin(float lo, float hi, int& c0, int& c1) {
    c0 = std::max(0, static_cast<int>(std::ceil((lo - kMinX) / kCell)));
    c1 = std::min(kCells - 1, static_cast<int>(std::floor((hi - kMinX) / kCell)));
}

float Median(std::vector<float>& samples) {
    const auto mid = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), mid, samples.end());
    return *mid;
}

}  // namespace

std::optional<AutopilotProfile> AutopilotProfile::Named(std::string_view name) {
    if (name == "expert") return Expert();
    if (name == "human") return Human();
    if (name == "never-merge") return NeverMerge();
    return std::nullopt;
}

void Autopilot::Drive(engine::World& world) {
    engine::Input& input = world.input();
    GameManager* gm = GameManager::Instance();
    PlayerController* player = PlayerController::Instance();
    realNow_ = world.time().unscaledTime;
    // With time stopped (a pause, the settings panel) nothing moves and there is nothing to plan.
    if (!gm || !player || gm->CurrentGameState() != GameState::On ||
        world.time().timeScale <= 0.0f) {
        LetGo(input);
        return;
    }
    const engine::Object& car = player->object();
    const float x = car.position().x;
    ReadClock(world.time());
    Learn(*player, x);
    Look();
    FollowLevel(*gm);
    PlanAround(car);
    Steer(x);

    const bool fire =
        player->CurrentWeapon() && now_ - lastFireTime_ > kFireInterval && ShouldFire(car);
    if (fire) {
        lastFireTime_ = now_;
    }
    Act(input, fire);
}

void Autopilot::LetGo(engine::Input& input) {
    deflection_ = applied_ = 0.0f;
    pending_.clear();
    input.SetAxis(engine::GamepadAxis::LeftX, 0.0f);
    haveLastX_ = false;
}

// Speeds are per game second, so slowed time changes nothing but the length of a frame.
void Autopilot::ReadClock(const engine::Time& clock) {
    lastDt_ = clock.deltaTime;
    now_ = clock.time;
    timeScale_ = clock.timeScale;
    frameDt_ =
        (clock.unscaledDeltaTime > 0.0f ? clock.unscaledDeltaTime : 1.0f / 60.0f) * clock.timeScale;
}

// What the last deflection did, unless the road's edge or a shove took over; the joystick's dead
// zone swallows the smallest deflections.
void Autopilot::Learn(const PlayerController& player, float x) {
    bool learned = false;
    const auto inside = [&player](float at) {
        return at > player.ReachLeft() + 0.2f && at < player.ReachRight() - 0.2f;
    };
    if (haveLastX_ && lastDt_ > 0.0f && std::abs(applied_) >= 0.1f && inside(x) && inside(lastX_)) {
        const float measured = (x - lastX_) / (applied_ * lastDt_);
        if (std::abs(measured) <= 3.0f * kNominalGain) {
            gain_ = measured;
            learned = true;
            const bool deaf = std::abs(measured) < 0.05f * kNominalGain;
            if (deaf && !frozen_) {
                frozenAt_ = now_;
            }
            frozen_ = deaf;
        }
    }
    if (!learned) {
        gain_ += (kNominalGain - gain_) * 0.005f;  // unwatched, assume the effects wear off
    }
    lastX_ = x;
    haveLastX_ = true;
}

void Autopilot::FollowLevel(const GameManager& gm) {
    const int level = static_cast<int>(gm.playerLevel);
    if (level != lastLevel_) {
        lastLevel_ = level;
        sinceLevelUp_ = 0.0;
    } else {
        sinceLevelUp_ += lastDt_;
    }
    lives_ = gm.lives;
    plan_.level = level;
    afterMerge_.level = level + 1;
}

// A crash or a skid swings the car round and the level-up punch swells it: plan the next half
// second with its size now, and the punch's beats still to come.
void Autopilot::PlanAround(const engine::Object& car) {
    float width = restWidth_, length = restLength_;
    if (const auto* box = car.Get<engine::BoxCollider>()) {
        const engine::Bounds b = box->bounds();
        width = 0.5f * (b.max.x - b.min.x);
        length = 0.5f * (b.max.z - b.min.z);
        if (!haveSize_) {
            haveSize_ = true;
            restWidth_ = width;
            restLength_ = length;
        }
    }
    const float zCentre = car.position().z;
    const float halfLength = std::max(length, restLength_ * Swell(sinceLevelUp_));
    Plan(width, zCentre - halfLength, zCentre + halfLength);
}

// Head for where the plan is two steps on, or at its first move if that comes later: a slow
// answer moves a cell only every few steps. Slow hands plan from where the moves already on their
// way will have put the car, and for the road as it will be by then.
void Autopilot::Steer(float x) {
    const float from = Committed(x);
    const int start = CellOf(from);
    planDirection_ = 0;
    int first = steps_;
    for (int k = 0, at = start; k < steps_; ++k) {
        const int d = plan_.move[static_cast<size_t>(k * kCells + at)];
        if (d != 0) {
            planDirection_ = d;
            first = k;
            break;
        }
    }
    const int arrive = std::min(steps_, std::max(2, first + 1));
    int c = start;
    for (int k = 0; k < arrive; ++k) {
        c = std::clamp(c + plan_.move[static_cast<size_t>(k * kCells + c)], 0, kCells - 1);
    }
    const int ahead = arrive * framesPerStep_;
    const float wanted = ahead > 0 ? (CellX(c) - from) / static_cast<float>(ahead) : 0.0f;
    // With no answer yet, push towards the plan and learn again.
    const float gain =
        (std::abs(gain_) < 0.1f * kNominalGain ? 0.1f * kNominalGain : gain_) * frameDt_;
    deflection_ = frameDt_ > 0.0f ? std::clamp(wanted / gain, -1.0f, 1.0f) : 0.0f;
    // Never let go of the stick entirely: every frame then shows how well the car answers.
    if (std::abs(deflection_) < kProbe) {
        const float towards = frozen_ && planDirection_ != 0 ? static_cast<float>(planDirection_)
                              : wanted != 0.0f               ? std::copysign(1.0f, wanted)
                                                             : (probeSign_ = -probeSign_);
        deflection_ = kProbe * towards;
    }
}

float Autopilot::Committed(float x) const {
    for (const Decision& d : pending_) {
        x += d.deflection * gain_ * frameDt_;
    }
    return x;
}

// The hands carry out what the eyes decided a reaction time ago.
void Autopilot::Act(engine::Input& input, bool fire) {
    pending_.push_back({realNow_, deflection_, fire});
    bool tap = false;
    auto due = pending_.begin();
    for (; due != pending_.end() && due->at + profile_.reaction <= realNow_ + 1e-9; ++due) {
        applied_ = due->deflection;
        tap = tap || due->fire;
    }
    // A few decisions are on their way at a time; moving them down keeps the storage in use.
    pending_.erase(pending_.begin(), due);
    input.SetAxis(engine::GamepadAxis::LeftX, applied_);
    if (tap) {
        input.TapKey(engine::Key::U);
        ++fireTaps_;
    }
}

void Autopilot::Look() {
    things_.clear();
    seen_.clear();
    GameManager* gm = GameManager::Instance();
    CarsGenerator* gen = gm ? gm->Generator() : nullptr;
    if (!gen) {
        lastZ_.clear();
        return;
    }
    auto add = [&](const engine::Object& object, Kind kind, int level, bool rides, float reward) {
        const auto* box = object.Get<engine::BoxCollider>();
        if (!box || !object.activeInHierarchy()) {
            return;
        }
        const engine::Bounds b = box->bounds();
        things_.push_back({kind, level, rides, 0.5f * (b.min.x + b.max.x),
                           0.5f * (b.max.x - b.min.x), b.min.z, b.max.z, reward});
        seen_.push_back({&object, rides, object.position().z});
    };
    for (const auto& ref : gen->CarList()) {
        if (const NPCCar* npc = ref.get()) {
            add(npc->object(), Kind::Car, static_cast<int>(npc->carLevel), true, 0.0f);
        }
    }
    for (const auto& ref : gen->PerksList()) {
        if (const Perk* perk = ref.get()) {
            const float reward = dynamic_cast<const WeaponBox*>(perk)      ? kWeaponReward
                                 : dynamic_cast<const SlowTimePerk*>(perk) ? kSlowTimeReward
                                                                           : 0.0f;
            add(perk->object(), Kind::Bonus, -1, true, reward);
        }
    }
    for (const auto& ref : gen->ObstacleList()) {
        if (const Obstacle* obstacle = ref.get()) {
            const Kind kind = dynamic_cast<const OilObstacle*>(obstacle)     ? Kind::Oil
                              : dynamic_cast<const SpikeObstacle*>(obstacle) ? Kind::Spikes
                                                                             : Kind::Barrier;
            add(obstacle->object(), kind, -1, false, 0.0f);
        }
    }
    TrackSpeeds();
}

// Cars and pick-ups ride with the traffic, obstacles lie on the road: each group comes closer at
// one pace, which the bot reads off the objects it also saw in the last frame.
void Autopilot::TrackSpeeds() {
    trafficSamples_.clear();
    roadSamples_.clear();
    const auto byObject = [](const LastZ& l, const engine::Object* o) {
        return std::less<const engine::Object*>{}(l.object, o);
    };
    for (const Seen& s : seen_) {
        const auto it = std::lower_bound(lastZ_.begin(), lastZ_.end(), s.object, byObject);
        if (it != lastZ_.end() && it->object == s.object && lastDt_ > 0.0f) {
            (s.rides ? trafficSamples_ : roadSamples_).push_back((it->z - s.z) / lastDt_);
        }
    }
    if (!trafficSamples_.empty()) {
        trafficApproach_ = Median(trafficSamples_);
    }
    if (!roadSamples_.empty()) {
        roadApproach_ = Median(roadSamples_);
        roadSpeedKnown_ = true;
    }
    // The cruising pace is the fastest of late; it sags slowly, so a hit's slow-down does not
    // wipe it out.
    const float sag = kCruiseSag * lastDt_;
    trafficCruise_ = std::max(trafficApproach_, trafficCruise_ - sag);
    roadCruise_ = std::max(roadApproach_, roadCruise_ - sag);
    lastZ_.clear();
    for (const Seen& s : seen_) {
        lastZ_.push_back({s.object, static_cast<uint32_t>(lastZ_.size()), s.z});
    }
    // Later sightings first within an object, so that the one kept is the last.
    std::sort(lastZ_.begin(), lastZ_.end(), [](const LastZ& a, const LastZ& b) {
        return a.object != b.object ? std::less<const engine::Object*>{}(a.object, b.object)
                                    : a.order > b.order;
    });
    lastZ_.erase(std::unique(lastZ_.begin(), lastZ_.end(),
                             [](const LastZ& a, const LastZ& b) { return a.object == b.object; }),
                 lastZ_.end());
}

// How far the traffic (or the road) will have come closer after each step. After a hit the road
// slows, stops or even backs away for a moment; it is back at its cruising pace within about a
// second, and a car that backed away comes back with it.
void Autopilot::Travel(float now, float cruise, std::vector<float>& out) const {
    out.assign(static_cast<size_t>(steps_ + 1), 0.0f);
    const float step = frameDt_ * static_cast<float>(framesPerStep_);
    const bool recovering = now < cruise - 0.5f;
    // The plan starts where the hands will be able to act.
    float d = now * lead_;
    out[0] = d;
    for (int k = 1; k <= steps_; ++k) {
        const float t = lead_ + step * static_cast<float>(k);
        const float v = recovering ? now + (cruise - now) * std::min(1.0f, t / kRecovery) : now;
        d += v * step;
        out[static_cast<size_t>(k)] = d;
    }
}

// On which steps the car can move a cell: at the answer it gives now, unless a crash froze the
// controls (nothing until they are back, then full strength as the road recovers) or the road is
// still recovering from a hit (the steering recovers with it).
void Autopilot::Steering(float stepTime) {
    canMove_.assign(static_cast<size_t>(steps_ + 1), 0);
    const float answer = std::abs(gain_);
    const bool recovering = Recovering();
    const auto back = static_cast<float>(frozenAt_ + kFreeze - now_);
    const auto full = static_cast<float>(frozenAt_ + kSteerBack - now_);
    float reach = 0.0f;
    int cells = 0;
    for (int k = 0; k <= steps_; ++k) {
        const float t = lead_ + stepTime * (static_cast<float>(k) + 0.5f);
        float g = answer;
        if (frozen_) {
            g = t < back ? 0.0f
                         : kNominalGain * std::min(1.0f, (t - back) / std::max(0.05f, full - back));
        } else if (recovering) {
            const float share = std::min(1.0f, t / kRecovery);
            g = answer + (kNominalGain - answer) * share * share;
        }
        // A little under what the car can do, so it keeps up with its plan.
        reach += std::min(g, kNominalGain) * stepTime * 0.94f;
        if (static_cast<int>(reach / kCell) > cells) {
            cells = static_cast<int>(reach / kCell);
            canMove_[static_cast<size_t>(k)] = 1;
        }
    }
}

// Whether the thing overlaps [zMin, zMax] along the road at step k; a step's travel widens the
// test so that no overlap falls between two steps.
bool Autopilot::Overlaps(const Thing& t, int k, float zMin, float zMax) const {
    const std::vector<float>& d = t.rides ? trafficTravel_ : roadTravel_;
    const float shift = d[static_cast<size_t>(k)];
    const float slack = 0.5f * std::abs(shift - d[static_cast<size_t>(k - 1)]);
    return t.zMin - shift < zMax + slack && t.zMax - shift > zMin - slack;
}

void Autopilot::Mark(Layer& layer, const Thing& t, int16_t index, float zMax) {
    const bool target = profile_.merges && t.kind == Kind::Car && t.level == layer.level;
    int steps = 0, last = 0;
    for (int k = 1; k <= steps_; ++k) {
        if (overlap_[static_cast<size_t>(k)]) {
            ++steps;
            last = k;
        }
    }
    if (&layer == &plan_) {
        lastStep_[static_cast<size_t>(index)] = last;
    }
    if (steps == 0) {
        const float shift = (t.rides ? trafficTravel_ : roadTravel_)[static_cast<size_t>(steps_)];
        if (target && t.zMin - shift > zMax) {
            layer.far.push_back(t.x);
        }
        return;
    }
    if (target) {
        MarkMerge(layer, t, index);
    } else if (t.kind == Kind::Bonus) {
        MarkBonus(layer, t, steps);
    } else {
        MarkHazard(layer, t);
    }
}

// Merges and pick-ups are aimed at with the car's own size, so a swell can only help.
void Autopilot::MarkMerge(Layer& layer, const Thing& t, int16_t index) {
    const float reach = t.halfWidth + restWidth_;
    int c0 = 0, c1 = -1;
    CellsWithin(t.x - reach + kMergeInset, t.x + reach - kMergeInset, c0, c1);
    for (int k = 1; k <= steps_; ++k) {
        if (!overlap_[static_cast<size_t>(k)]) {
            continue;
        }
        const size_t row = static_cast<size_t>(k * kCells);
        const float reward = kMerge - 10.0f * static_cast<float>(k * framesPerStep_) / 4.0f;
        for (int c = c0; c <= c1; ++c) {
            const size_t i = row + static_cast<size_t>(c);
            if (layer.target[i] == kNone || reward > layer.merge[i]) {
                layer.merge[i] = reward;
                layer.target[i] = index;
            }
        }
    }
}

void Autopilot::MarkBonus(Layer& layer, const Thing& t, int steps) {
    const float reach = t.halfWidth + restWidth_;
    int c0 = 0, c1 = -1;
    CellsWithin(t.x - reach, t.x + reach, c0, c1);
    for (int k = 1; k <= steps_; ++k) {
        if (!overlap_[static_cast<size_t>(k)]) {
            continue;
        }
        const size_t row = static_cast<size_t>(k * kCells);
        for (int c = c0; c <= c1; ++c) {
            layer.cost[row + static_cast<size_t>(c)] -= t.reward / static_cast<float>(steps);
        }
    }
}

void Autopilot::MarkHazard(Layer& layer, const Thing& t) {
    const int shadowSteps =
        static_cast<int>(kShadowSeconds / (frameDt_ * static_cast<float>(framesPerStep_)));
    const float price = t.kind == Kind::Oil ? kOil : t.kind == Kind::Spikes ? kSpikes : kCrash;
    const float tight = std::min(kTight, 0.5f * price);
    int c0 = 0, c1 = -1, t0 = 0, t1 = -1, s0 = 0, s1 = -1;
    bool entered = false;
    for (int k = 1; k <= steps_; ++k) {
        if (!overlap_[static_cast<size_t>(k)]) {
            continue;
        }
        const size_t row = static_cast<size_t>(k * kCells);
        const float wide = t.halfWidth + widthAt_[static_cast<size_t>(k)];
        CellsWithin(t.x - wide - kHardMargin, t.x + wide + kHardMargin, c0, c1);
        CellsWithin(t.x - wide - kTightMargin, t.x + wide + kTightMargin, t0, t1);
        CellsWithin(t.x - wide - kSoftMargin, t.x + wide + kSoftMargin, s0, s1);
        for (int c = s0; c <= s1; ++c) {
            layer.cost[row + static_cast<size_t>(c)] += (c >= c0 && c <= c1)   ? price
                                                        : (c >= t0 && c <= t1) ? tight
                                                                               : kNearMiss;
        }
        // Waiting in its way until the last moment leaves nothing to spare: clear out early.
        if (!entered && price >= kCrash) {
            for (int j = std::max(1, k - shadowSteps); j < k; ++j) {
                const float near =
                    1.0f - static_cast<float>(k - j) / static_cast<float>(shadowSteps + 1);
                for (int c = t0; c <= t1; ++c) {
                    layer.cost[static_cast<size_t>(j * kCells + c)] += kShadow * near;
                }
            }
        }
        entered = true;
    }
}

// What a car swollen by a merge would touch: any car but the one it merges with, or a barrier.
// Cars of the level it had are no longer its level.
void Autopilot::MarkSwollen(const Thing& t, int16_t index, int level, float zMin, float zMax) {
    if (t.kind != Kind::Car && t.kind != Kind::Barrier) {
        return;
    }
    const int16_t mark = t.kind == Kind::Car && t.level == level ? index : kMany;
    const float centre = 0.5f * (zMin + zMax);
    const float half = 0.5f * (zMax - zMin) * kSwell;
    int c0 = 0, c1 = -1;
    const float reach = t.halfWidth + restWidth_ * kSwell;
    CellsWithin(t.x - reach, t.x + reach, c0, c1);
    for (int k = 1; k <= steps_; ++k) {
        if (Overlaps(t, k, centre - half, centre + half)) {
            for (int c = c0; c <= c1; ++c) {
                int16_t& by = swollen_[static_cast<size_t>(k * kCells + c)];
                by = (by == kNone || by == mark) ? mark : kMany;
            }
        }
    }
}

// Best values backwards from the horizon. A merge ends the plan; with a plan for after it, its
// value is what that plan holds once the merged car has passed.
void Autopilot::Solve(Layer& layer, const Layer* after) {
    const size_t size = static_cast<size_t>((steps_ + 1) * kCells);
    const float spoiled = SpoiledMerge(lives_);
    const int swellSteps = static_cast<int>(
        std::ceil(kSwellSeconds / (frameDt_ * static_cast<float>(framesPerStep_))));
    for (size_t i = static_cast<size_t>(kCells); after && i < size; ++i) {
        const int16_t o = layer.target[i];
        if (o == kNone) {
            continue;
        }
        const int k = static_cast<int>(i) / kCells, c = static_cast<int>(i) % kCells;
        const int clear =
            std::min(steps_, std::max(k + swellSteps, lastStep_[static_cast<size_t>(o)] + 1));
        float v = -layer.merge[i];
        for (int j = k; j <= clear; ++j) {
            const int16_t by = swollen_[static_cast<size_t>(j * kCells + c)];
            if (by != kNone && by != o) {
                v += spoiled;
                break;
            }
        }
        // Whatever comes after, the level is gained.
        v += std::min(after->value[static_cast<size_t>(clear * kCells + c)], spoiled);
        layer.merge[i] = -v;
    }
    // Beyond the horizon: lean towards the nearest car to merge with.
    for (int c = 0; c < kCells; ++c) {
        float far = 0.0f;
        if (!layer.far.empty()) {
            far = std::numeric_limits<float>::max();
            for (float tx : layer.far) {
                far = std::min(far, std::abs(CellX(c) - tx));
            }
        }
        layer.value[static_cast<size_t>(steps_ * kCells + c)] = far + 0.05f * std::abs(CellX(c));
    }
    std::vector<float>& ahead = row_;
    ahead.resize(kCells);
    for (int k = steps_ - 1; k >= 0; --k) {
        const bool steer = canMove_[static_cast<size_t>(k)] != 0;
        const size_t next = static_cast<size_t>((k + 1) * kCells);
        const size_t here = static_cast<size_t>(k * kCells);
        // What each cell of the next step is worth once there.
        for (int n = 0; n < kCells; ++n) {
            const size_t i = next + static_cast<size_t>(n);
            ahead[static_cast<size_t>(n)] =
                layer.cost[i] + (layer.target[i] != kNone ? -layer.merge[i] : layer.value[i]);
        }
        for (int c = 0; c < kCells; ++c) {
            float best = ahead[static_cast<size_t>(c)];
            int8_t bestMove = 0;
            if (steer) {
                // A move costs a little, so the car holds still when nothing is to be gained.
                if (c > 0 && ahead[static_cast<size_t>(c - 1)] + 0.02f < best) {
                    best = ahead[static_cast<size_t>(c - 1)] + 0.02f;
                    bestMove = -1;
                }
                if (c + 1 < kCells && ahead[static_cast<size_t>(c + 1)] + 0.02f < best) {
                    best = ahead[static_cast<size_t>(c + 1)] + 0.02f;
                    bestMove = 1;
                }
            }
            layer.value[here + static_cast<size_t>(c)] = best;
            layer.move[here + static_cast<size_t>(c)] = bestMove;
        }
    }
}

void Autopilot::Plan(float halfWidthNow, float zMin, float zMax) {
    // A step is as long as a cell takes at full answer; a slower answer moves on fewer steps.
    const float nominalStep = kNominalGain * frameDt_;
    framesPerStep_ = nominalStep > 0.0f
                         ? std::clamp(static_cast<int>(std::ceil(kCell / nominalStep)), 2, 40)
                         : 4;
    const float stepTime = frameDt_ * static_cast<float>(framesPerStep_);
    // The reaction takes real seconds; the plan counts game seconds.
    lead_ = profile_.reaction * timeScale_;
    steps_ = stepTime > 0.0f ? std::clamp(static_cast<int>(std::ceil(profile_.horizon / stepTime)),
                                          1, kMaxSteps)
                             : 1;
    const size_t size = static_cast<size_t>((steps_ + 1) * kCells);
    for (Layer* layer : {&plan_, &afterMerge_}) {
        layer->cost.assign(size, 0.0f);
        layer->merge.assign(size, 0.0f);
        layer->value.assign(size, 0.0f);
        layer->target.assign(size, kNone);
        layer->move.assign(size, 0);
        layer->far.clear();
    }
    // Past the farthest the car can steer is as good as a wall.
    if (const PlayerController* player = PlayerController::Instance()) {
        int lo = 0, hi = -1;
        CellsWithin(player->ReachLeft(), player->ReachRight(), lo, hi);
        for (Layer* layer : {&plan_, &afterMerge_}) {
            for (int k = 1; k <= steps_; ++k) {
                for (int c = 0; c < kCells; ++c) {
                    if (c < lo || c > hi) {
                        layer->cost[static_cast<size_t>(k * kCells + c)] += kCrash;
                    }
                }
            }
        }
    }
    swollen_.assign(size, kNone);
    lastStep_.assign(things_.size(), 0);
    overlap_.assign(static_cast<size_t>(steps_ + 1), 0);
    Steering(stepTime);
    Travel(trafficApproach_, trafficCruise_, trafficTravel_);
    Travel(roadSpeedKnown_ ? roadApproach_ : trafficApproach_ * 1.5f,
           roadSpeedKnown_ ? roadCruise_ : trafficCruise_ * 1.5f, roadTravel_);
    widthAt_.assign(static_cast<size_t>(steps_ + 1), restWidth_);
    for (int k = 0; k <= steps_; ++k) {
        const double t = static_cast<double>(stepTime) * k;
        float w = restWidth_ * Swell(sinceLevelUp_ + t);
        if (t < 0.5) {
            w = std::max(w, halfWidthNow);
        }
        widthAt_[static_cast<size_t>(k)] = w;
    }
    const float centre = 0.5f * (zMin + zMax);
    for (size_t i = 0; i < things_.size(); ++i) {
        const auto index = static_cast<int16_t>(std::min<size_t>(i, 30000));
        const Thing& t = things_[i];
        for (int k = 1; k <= steps_; ++k) {
            overlap_[static_cast<size_t>(k)] = Overlaps(t, k, zMin, zMax) ? 1 : 0;
        }
        Mark(plan_, t, index, zMax);
        Mark(afterMerge_, t, index, zMax);
        MarkSwollen(things_[i], index, plan_.level, centre - restLength_, centre + restLength_);
    }
    Solve(afterMerge_, nullptr);
    Solve(plan_, &afterMerge_);
}

bool Autopilot::ShouldFire(const engine::Object& car) const {
    const PlayerController* player = PlayerController::Instance();
    const engine::Object* mount =
        player && player->projectileMount ? player->projectileMount.get() : &car;
    const engine::Vec3 from = mount->position();
    const engine::Vec3 heading = mount->forward();
    // A rocket leaves along the car's heading; a car turned by a skid or a crash would miss.
    if (heading.z < 0.995f) {
        return false;
    }
    // A rocket that starts inside the car's own volume hits the car: not while a level-up swells
    // it.
    if (sinceLevelUp_ < kPunchSeconds) {
        return false;
    }
    if (const auto* box = car.Get<engine::BoxCollider>();
        box && box->bounds().max.z + kRocketHalfLength + 0.2f > from.z) {
        return false;
    }
    const float drift = heading.x / heading.z;
    const Thing* first = nullptr;
    for (const Thing& t : things_) {
        if (t.zMin <= from.z) {
            continue;
        }
        const float lineX = from.x + (0.5f * (t.zMin + t.zMax) - from.z) * drift;
        if (std::abs(lineX - t.x) < t.halfWidth + kRocketHalfWidth &&
            (!first || t.zMin < first->zMin)) {
            first = &t;
        }
    }
    // At what blocks the way: a car of another level or an obstacle.
    return first && first->zMin - from.z < kFireRange && first->kind != Kind::Bonus &&
           !(first->kind == Kind::Car && first->level == plan_.level);
}

}  // namespace powerlane
