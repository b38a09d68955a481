#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/UI.h"

// Left-handed play: while the stored choice is on, the thumb controls stand mirrored across the
// screen (the joystick on the right, Fire on the left), in portrait and landscape alike, and they
// go back the moment it is turned off.
class Handedness : public engine::Behaviour {
public:
    // Scene values.
    std::vector<engine::Ref<engine::Widget>> mirrored;

    void Start() override;
    void Update() override;

private:
    void Apply(bool left);

    struct Place {
        engine::Vec2 anchor, offset, landscapeAnchor, landscapeOffset;
    };
    std::vector<Place> right_;
    int shown_ = -1;
};
