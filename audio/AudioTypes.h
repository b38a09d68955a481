#pragma once

#include "engine/TypeRegistry.h"

// Makes the sound manager readable from content.
void RegisterAudioTypes(engine::TypeRegistry& registry);
