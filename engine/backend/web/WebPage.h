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
    // Hides the loading bar once the game draws.
    static void Loaded();
};

}  // namespace engine
