/*
 * The caller supplies the registry, which the call fills by reference.
 */
#pragma once

#include "engine/TypeRegistry.h"

void RegisterCoreTypes(engine::TypeRegistry& registry);
