#pragma once

#include "traffic/Perk.h"

// Slows time down for a while.
class SlowTimePerk : public Perk {
public:
    float duration = 5.0f;
    float Duration() const { return duration; }
};
