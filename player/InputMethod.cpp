/*
 * Reads the stored steering choice as an integer, accepts it only within the enum's range, and
 * otherwise warns and overwrites it.
 */
#include "player/InputMethod.h"

#include <fmt/format.h>

#include "engine/Console.h"
#include "engine/Preferences.h"

namespace {

constexpr const char* kInputMethod = "inputMethod";

}  // namespace

InputMethod StoredInputMethod(engine::Preferences& preferences) {
    const int stored = preferences.GetInt(kInputMethod, 0);
    // Relies on Joystick and Swipe being the lowest and highest values, 0 and 2; a stored 3 or -1
    // falls through.
    if (stored >= static_cast<int>(InputMethod::Joystick) &&
        stored <= static_cast<int>(InputMethod::Swipe)) {
        return static_cast<InputMethod>(stored);
    }
    engine::Console::Warning(fmt::format(
        "The stored input method {} is none of the game's; steering with the joystick", stored));
    preferences.SetInt(kInputMethod, static_cast<int>(InputMethod::Joystick));
    return InputMethod::Joystick;
}
