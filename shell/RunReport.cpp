/*
 * Gathers the figures for the end screens while the run goes on. Start reads the stored best
 * before the run can raise it, so a record saved meanwhile still counts as new. Update follows the
 * level and the time, and calls Fill in the frames where at least one screen is active.
 */
#include "shell/RunReport.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/Preferences.h"
#include "engine/World.h"
#include "run/GameManager.h"
#include "shell/BestLevel.h"

void RunReport::Start() {
    bestBefore_ = BestLevel::Read(world().preferences(), world().activeSceneBuildIndex());
}

void RunReport::Update() {
    const GameManager* gm = GameManager::Instance();
    if (!gm) {
        return;
    }
    const int level = gm->CurrentLevel();
    if (lastLevel_ >= 0 && level > lastLevel_) {
        // Adds the rise in level, so going from 2 to 4 between frames counts as two merges. A drop
        // takes nothing away, and climbing back counts again.
        merges_ += level - lastLevel_;
    }
    lastLevel_ = level;
    highest_ = std::max(highest_, level);
    // Game time, so a pause or an end screen adds nothing and slow time counts as it felt.
    if (gm->CurrentGameState() == GameState::On && !gm->IsGameOver()) {
        driven_ += world().time().deltaTime;
    }
    const bool shown = std::any_of(screens.begin(), screens.end(), [](const engine::ObjectRef& s) {
        return s && s->activeInHierarchy();
    });
    if (shown) {
        Fill();
    }
}

void RunReport::Fill() {
    // A first run that never merged sets no record worth a cheer.
    const bool newBest = highest_ > std::max(bestBefore_, 0);
    const int shownBest = std::max(bestBefore_, highest_);
    // Cut to whole seconds: 125.9 becomes 125 and prints as 2:05.
    const int total = static_cast<int>(driven_);
    const std::string reachedLine = fmt::format("Level reached: {0}", BestLevel::Number(highest_));
    const std::string bestLine =
        newBest ? fmt::format("New best: {0}!", BestLevel::Number(highest_))
                : fmt::format("Best on this map: {0}", BestLevel::Number(shownBest));
    const std::string statsLine =
        fmt::format("Time {0}:{1:02}  \u00B7  {2} {3}", total / 60, total % 60, merges_,
                    merges_ == 1 ? "merge" : "merges");
    for (auto& t : reached) {
        if (t) {
            t->text = reachedLine;
        }
    }
    for (auto& t : best) {
        if (t) {
            t->text = bestLine;
            t->color = newBest ? engine::Color{0.96f, 0.84f, 0.28f, 1.0f}
                               : engine::Color{0.78f, 0.82f, 0.9f, 1.0f};
        }
    }
    for (auto& t : stats) {
        if (t) {
            t->text = statsLine;
        }
    }
}
