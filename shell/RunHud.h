#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Ref.h"
#include "engine/UI.h"

// The run's head-up display, kept up to date from the run itself: the player's car number and
// the way to 2048 as one pip per level (the reached ones lit, the newest one popping on a merge),
// the lives as separate segments (a lost one breaks off and falls), the rockets left on the
// Fire button with its rocket drawn in colour while armed, and a ring around the number that runs
// down while slow time lasts.
class RunHud : public engine::Behaviour {
public:
    // Scene values.
    engine::Ref<engine::Text> level;
    std::vector<engine::Ref<engine::Image>> pips;   // level 2 first
    std::vector<engine::Ref<engine::Image>> lives;  // left to right
    engine::Ref<engine::Image> brokenLife;          // the piece that falls off
    engine::Ref<engine::Image> slowTimeRing;
    engine::Ref<engine::Text> rockets;
    std::vector<engine::Ref<engine::Image>> rocketIcon;  // in colour while armed
    engine::Color litPip{0.96f, 0.84f, 0.28f, 1.0f};
    engine::Color dimPip{1.0f, 1.0f, 1.0f, 0.25f};
    engine::Color lifeColor{0.91f, 0.33f, 0.25f, 1.0f};
    engine::Color lostLifeColor{1.0f, 1.0f, 1.0f, 0.18f};

    void Start() override;
    void Update() override;

private:
    struct Place {
        engine::Vec2 anchor, offset, landscapeAnchor, landscapeOffset, size, landscapeSize;
    };
    static Place PlaceOf(const engine::Widget& w);
    static void Put(engine::Widget& w, const Place& p);
    void ShowLevel(int levelIndex, float dt);
    void ShowLives(int livesLeft, float dt);
    void ShowWeapon();
    void ShowSlowTime();

    int shownLevel_ = -1;
    int shownLives_ = -1;
    int shownRockets_ = -1;
    float popLeft_ = 0.0f;
    float breakLeft_ = 0.0f;
    Place brokenFrom_{};
    std::vector<engine::Vec2> pipSizes_;
    std::vector<engine::Color> iconColors_;
};
