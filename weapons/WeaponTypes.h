/*
 * Declares the function that adds the weapon components to the registry.
 */
#pragma once

#include "engine/TypeRegistry.h"

void RegisterWeaponTypes(engine::TypeRegistry& registry);
