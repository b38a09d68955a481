#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "engine/TypeRegistry.h"

// The state of a run. While paused the player's car neither steers nor reports crashes.
enum class GameState { On = 0, Pause = 1 };

// What the player's car reports of a contact.
enum class CollisionCode { SideLeft = 0, Front = 1, SideRight = 2, SameLevel = 10 };
