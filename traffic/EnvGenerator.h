#pragma once

#include "core/Singleton.h"

// Marks the scene's roadside; it has nothing to do beyond being the one instance.
class EnvGenerator : public Singleton<EnvGenerator> {};
