#pragma once

#include "engine/Behaviour.h"

// Kept so that scenery carrying it still loads; the tiles move themselves.
class EnvironementMovement : public engine::Behaviour {};
