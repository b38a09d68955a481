#pragma once

// How the player steers; also the option order of the settings drop-down and the value stored
// under "inputMethod".
enum class InputMethod { Joystick = 0, Accelerometer = 1, Swipe = 2 };
