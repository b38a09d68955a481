/*
 * Declares one function that takes the engine's type registry by mutable reference.
 */
#pragma once

#include "engine/TypeRegistry.h"

void RegisterRunTypes(engine::TypeRegistry& registry);
