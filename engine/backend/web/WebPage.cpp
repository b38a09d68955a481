#include "engine/backend/web/WebPage.h"

#include <emscripten/emscripten.h>

namespace {

// clang-format off
EM_JS(void, OpenTab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});

EM_JS(void, ListenForFirstGesture, (), {
    // Asked again on later taps (choosing tilt in the settings is one) until the user answers.
    let motionAnswered = false;
    const unlock = function() {
        const context = typeof AL !== "undefined" && AL.currentCtx && AL.currentCtx.audioCtx;
        if (context && context.state !== "running") context.resume();
        if (motionAnswered || typeof DeviceMotionEvent === "undefined" ||
            typeof DeviceMotionEvent.requestPermission !== "function") {
            return;
        }
        DeviceMotionEvent.requestPermission().then(function() { motionAnswered = true; })
            .catch(function() {});
    };
    for (const type of ["touchend", "mouseup", "keydown"]) {
        window.addEventListener(type, unlock, true);
    }
});

EM_JS(void, Buzz, (int milliseconds), {
    if (typeof navigator.vibrate === "function") navigator.vibrate(milliseconds);
    const pads = typeof navigator.getGamepads === "function" ? navigator.getGamepads() : [];
    for (const pad of pads) {
        const motor = pad && pad.vibrationActuator;
        if (motor && typeof motor.playEffect === "function") {
            motor.playEffect("dual-rumble", {duration: milliseconds, strongMagnitude: 0.8,
                                             weakMagnitude: 0.5}).catch(function() {});
        }
    }
});

EM_JS(void, TellPageLoaded, (), {
    if (Module.onGameLoaded) Module.onGameLoaded();
});
// clang-format on

}  // namespace

namespace engine {

void WebPage::OpenInNewTab(const std::string& url) {
    OpenTab(url.c_str());
}

void WebPage::UnlockOnFirstGesture() {
    ListenForFirstGesture();
}

void WebPage::Vibrate(int milliseconds) {
    Buzz(milliseconds);
}

void WebPage::Loaded() {
    TellPageLoaded();
}

}  // namespace engine
