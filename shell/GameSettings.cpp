#include "shell/GameSettings.h"
