#pragma once

#include "traffic/Obstacle.h"

// Spikes: sparks fly and the steering is damped.
class SpikeObstacle : public Obstacle {};
