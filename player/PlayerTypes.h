/*
 * Declares the call that adds the player behaviours to a registry.
 */
#pragma once

#include "engine/TypeRegistry.h"

void RegisterPlayerTypes(engine::TypeRegistry& registry);
