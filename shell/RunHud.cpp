/*
 * Reads the run once a frame and redraws the display from it. Start keeps the pips' sizes and the
 * icon's colours as the scene set them, and Update hands the current values to one method per part
 * of the display. The shown values remember what was last drawn, with -1 for nothing yet, so a
 * real change can be told from the first reading. Two countdowns in real seconds drive the pop and
 * the falling piece.
 */
#include "shell/RunHud.h"

#include <algorithm>
#include <string>

#include "engine/Object.h"
#include "engine/World.h"
#include "player/PlayerController.h"
#include "run/GameManager.h"
#include "shell/BestLevel.h"
#include "weapons/Weapon.h"

namespace {

constexpr float kPopSeconds = 0.5f;
constexpr float kBreakSeconds = 0.8f;
// How far the broken piece falls and drifts, in reference pixels.
constexpr engine::Vec2 kBreakFall{40.0f, -260.0f};
constexpr engine::Color kUnarmed{0.55f, 0.55f, 0.55f, 1.0f};

}  // namespace

// Takes the portrait and the landscape layout together, so the falling piece starts on its segment
// in either orientation.
RunHud::Place RunHud::PlaceOf(const engine::Widget& w) {
    return {w.anchor, w.offset, w.landscapeAnchor, w.landscapeOffset, w.size, w.landscapeSize};
}

void RunHud::Put(engine::Widget& w, const Place& p) {
    w.anchor = p.anchor;
    w.offset = p.offset;
    w.landscapeAnchor = p.landscapeAnchor;
    w.landscapeOffset = p.landscapeOffset;
    w.size = p.size;
    w.landscapeSize = p.landscapeSize;
}

void RunHud::Start() {
    for (const auto& pip : pips) {
        // A missing pip still gets an entry, so index i means the same pip in both lists; the icon
        // colours below follow the same rule.
        pipSizes_.push_back(pip ? pip->size : engine::Vec2(0.0f));
    }
    for (const auto& part : rocketIcon) {
        iconColors_.push_back(part ? part->color : kUnarmed);
    }
    if (brokenLife) {
        brokenLife->object().SetActive(false);
    }
}

void RunHud::Update() {
    const GameManager* gm = GameManager::Instance();
    if (!gm) {
        return;
    }
    // The display moves in real time: it must also play while the road stands still.
    const float dt = world().time().unscaledDeltaTime;
    ShowLevel(gm->CurrentLevel(), dt);
    // The clamp keeps the count from 0 to the number of segments, whatever the run holds, so it
    // can serve as an index.
    ShowLives(std::clamp(gm->lives, 0, static_cast<int>(lives.size())), dt);
    ShowWeapon();
    ShowSlowTime();
}

void RunHud::ShowLevel(int levelIndex, float dt) {
    if (levelIndex != shownLevel_) {
        // Neither the first reading nor a drop in level pops a pip.
        if (shownLevel_ >= 0 && levelIndex > shownLevel_) {
            popLeft_ = kPopSeconds;
        }
        shownLevel_ = levelIndex;
        if (level) {
            level->text = std::to_string(BestLevel::Number(levelIndex));
        }
    }
    popLeft_ = std::max(0.0f, popLeft_ - dt);
    // The newest pip swells and settles back.
    const float t = popLeft_ / kPopSeconds;
    // The curve is 1 at both ends and highest halfway: t = 0.5 gives 1 + 0.8 * 0.25 * 4 = 1.8
    // times the size.
    const float swell = 1.0f + 0.8f * t * (1.0f - t) * 4.0f;
    for (size_t i = 0; i < pips.size(); ++i) {
        engine::Image* pip = pips[i].get();
        if (!pip) {
            continue;
        }
        const bool reached = static_cast<int>(i) <= levelIndex;
        pip->color = reached ? litPip : dimPip;
        // Scaled from the stored size, since scaling the current one would compound from frame to
        // frame.
        pip->size = pipSizes_[i] * (static_cast<int>(i) == levelIndex ? swell : 1.0f);
    }
}

void RunHud::ShowLives(int livesLeft, float dt) {
    // After a loss the new count is the index of the segment that broke: from 3 lives to 2,
    // lives[2] falls. A drop of two at once, 3 to 1, lets only lives[1] fall.
    if (shownLives_ >= 0 && livesLeft < shownLives_ && livesLeft < static_cast<int>(lives.size()) &&
        lives[livesLeft] && brokenLife) {
        brokenFrom_ = PlaceOf(*lives[livesLeft]);
        breakLeft_ = kBreakSeconds;
        brokenLife->object().SetActive(true);
    }
    shownLives_ = livesLeft;
    for (size_t i = 0; i < lives.size(); ++i) {
        if (lives[i]) {
            lives[i]->color = static_cast<int>(i) < livesLeft ? lifeColor : lostLifeColor;
        }
    }
    if (!brokenLife || breakLeft_ <= 0.0f) {
        return;
    }
    breakLeft_ = std::max(0.0f, breakLeft_ - dt);
    // t runs from 0 to 1. The drift grows evenly and the fall with its square, as under gravity:
    // at t = 0.5 the piece has moved 20 across and 65 down.
    const float t = 1.0f - breakLeft_ / kBreakSeconds;
    Place p = brokenFrom_;
    const engine::Vec2 fall{kBreakFall.x * t, kBreakFall.y * t * t};
    p.offset += fall;
    p.landscapeOffset += fall;
    p.size *= 1.0f - 0.3f * t;
    // A negative landscape width is passed on as it is, not shrunk.
    p.landscapeSize =
        p.landscapeSize.x >= 0.0f ? p.landscapeSize * (1.0f - 0.3f * t) : p.landscapeSize;
    Put(*brokenLife, p);
    brokenLife->color = lifeColor;
    brokenLife->color.a = 1.0f - t;
    if (breakLeft_ <= 0.0f) {
        brokenLife->object().SetActive(false);
    }
}

void RunHud::ShowWeapon() {
    const PlayerController* player = PlayerController::Instance();
    const engine::Object* mounted = player ? player->CurrentWeapon() : nullptr;
    const Weapon* weapon = mounted ? mounted->Get<Weapon>() : nullptr;
    // No player, no mounted object or no Weapon on it all count as 0 rockets.
    const int left = weapon ? std::max(0, weapon->shotCount) : 0;
    // The first call gets past this even with 0 left, because the shown value starts at -1, and so
    // draws the unarmed look.
    if (left == shownRockets_) {
        return;
    }
    shownRockets_ = left;
    if (rockets) {
        rockets->text = left > 0 ? "\u00D7" + std::to_string(left) : "";
    }
    for (size_t i = 0; i < rocketIcon.size(); ++i) {
        if (rocketIcon[i]) {
            rocketIcon[i]->color = left > 0 ? iconColors_[i] : kUnarmed;
        }
    }
}

void RunHud::ShowSlowTime() {
    if (!slowTimeRing) {
        return;
    }
    const PlayerController* player = PlayerController::Instance();
    const float left = player ? player->SlowTimeLeft() : 0.0f;
    // The same value sets visibility and fill; without a player it is 0 and the ring hides.
    slowTimeRing->object().SetActive(left > 0.0f);
    slowTimeRing->fillAmount = left;
}
