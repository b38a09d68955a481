#pragma once

#include <string>

namespace engine {

// The few things the game asks of the page around its canvas.
class WebPage {
public:
    // In a new tab, with no handle back to this page. The caller has checked the scheme.
    static void OpenInNewTab(const std::string& url);
    // Browsers start sound suspended until the user touches the page: every touch, click and
    // key from then on resumes it (a resume that is not needed costs nothing); where the browser
    // wants a permission for the motion sensor, taps also ask for it until the user answers.
    static void UnlockOnFirstGesture();
    // The phone's motor where the page may use it, and every connected gamepad's rumble motors.
    static void Vibrate(int milliseconds);
    // Whether a map is open and whether it runs (not paused, not over, the page in view): the
    // screen is kept awake while it runs, and the first tap of a map asks for full screen.
    static void Playing(bool inMap, bool running);
    // Whether the content package is unpacked into the file system: the module may start first.
    static bool ContentIn();
    // Hides the loading bar once the game draws.
    static void Loaded();
    // Says on the loading screen why the game could not start.
    static void Failed(const std::string& text);
};

}  // namespace engine
