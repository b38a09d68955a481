#pragma once

#include "traffic/Obstacle.h"

// A plain block: hitting it is a crash.
class SimpleObstacle : public Obstacle {};
