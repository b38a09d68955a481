#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/UI.h"

// What the end screens say about the run: the level reached, the best on this map (with a "New
// best" when the run beat it), the time driven and the merges. It follows the run as it goes and
// fills every end screen's lines while one of them shows.
class RunReport : public engine::Behaviour {
public:
    // Scene values: the end screens, and the lines of each, in the same order.
    std::vector<engine::ObjectRef> screens;
    std::vector<engine::Ref<engine::Text>> reached;
    std::vector<engine::Ref<engine::Text>> best;
    std::vector<engine::Ref<engine::Text>> stats;

    int merges() const { return merges_; }
    double drivenSeconds() const { return driven_; }

    void Start() override;
    void Update() override;

private:
    void Fill();

    int bestBefore_ = -1;
    int highest_ = 0;
    int lastLevel_ = -1;
    int merges_ = 0;
    double driven_ = 0.0;
};
