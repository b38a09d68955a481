#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Preferences;

// What the game asks of the operating system beyond the frame loop.
class Platform {
public:
    // Opens a web link in the user's browser. Only http and https links are opened; anything else,
    // and an empty link, opens nothing. The backend decides how (none headless).
    static bool OpenLink(std::string_view url);
    static void SetLinkOpener(std::function<void(const std::string&)> opener);
    // A short buzz of the phone's motor (or a gamepad's rumble) of this many milliseconds,
    // unless the player switched "vibration" off or asked for "reducedMotion". The backend
    // decides how; with none set (headless, the desktop without rumble) nothing happens.
    static void Vibrate(const Preferences& preferences, int milliseconds);
    static void SetVibrator(std::function<void(int)> vibrator);
    // The application's version code, a whole number that grows with every release; the build
    // sets it.
    static int VersionCode();
};

}  // namespace engine
