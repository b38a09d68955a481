#pragma once

#include "traffic/Obstacle.h"

// An oil patch: the car skids.
class OilObstacle : public Obstacle {};
