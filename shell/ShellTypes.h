#pragma once

#include "engine/TypeRegistry.h"

// Makes the shell's behaviours readable from content.
void RegisterShellTypes(engine::TypeRegistry& registry);
