/*
 * Declares the function that adds the traffic components to the registry.
 */
#pragma once

#include "engine/TypeRegistry.h"

void RegisterTrafficTypes(engine::TypeRegistry& registry);
