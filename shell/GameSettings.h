#pragma once

#include "core/Singleton.h"
#include "engine/Event.h"

// The settings panel; it announces a newly chosen input method through SwitchInput.
class GameSettings : public SingletonPersistent<GameSettings> {
public:
    engine::Event<int> SwitchInput;
};
