#pragma once

#include "engine/Behaviour.h"

// Kept so that scenes which carry it still load; the frame rate is the backend's business.
class FrameRateSetter : public engine::Behaviour {};
