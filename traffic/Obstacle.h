#pragma once

#include "traffic/RoadObject.h"

// Something on the road that moves with the road itself, faster than the traffic.
class Obstacle : public RoadObject {
public:
    ~Obstacle() override = 0;
};

inline Obstacle::~Obstacle() = default;
