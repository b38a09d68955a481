#pragma once

namespace engine {
class Preferences;
}

// How the player steers; also the option order of the settings drop-down and the value stored
// under "inputMethod".
enum class InputMethod { Joystick = 0, Accelerometer = 1, Swipe = 2 };

// The stored method. A value that names none is read as the joystick and stored so, with one
// warning: the panel and the car must never disagree over it.
InputMethod StoredInputMethod(engine::Preferences& preferences);
