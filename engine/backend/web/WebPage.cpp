/*
 * Carries calls from C++ into the page's JavaScript: each WebPage method forwards to one EM_JS
 * function, passing strings as C pointers and flags as 0 or 1. What must outlast a call stays on
 * the page: the gesture listeners on the window, and the play state in Module.playing, made by the
 * first Playing call. The loading hooks are looked up on Module at each call, and a missing one is
 * passed over.
 */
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
        // AL is Emscripten's OpenAL layer: it may not exist at all, and has no current context
        // until the game opens its sound.
        const context = typeof AL !== "undefined" && AL.currentCtx && AL.currentCtx.audioCtx;
        if (context && context.state !== "running") context.resume();
        if (motionAnswered || typeof DeviceMotionEvent === "undefined" ||
            typeof DeviceMotionEvent.requestPermission !== "function") {
            return;
        }
        // Granted and denied both resolve the promise and end the asking; a rejected request
        // leaves the flag false, so the next gesture asks again.
        DeviceMotionEvent.requestPermission().then(function() { motionAnswered = true; })
            .catch(function() {});
    };
    for (const type of ["touchend", "mouseup", "keydown"]) {
        // Listening in the capture phase, the window gets the event before the canvas's handlers
        // can stop it.
        window.addEventListener(type, unlock, true);
    }
});

EM_JS(void, Buzz, (int milliseconds), {
    if (typeof navigator.vibrate === "function") navigator.vibrate(milliseconds);
    const pads = typeof navigator.getGamepads === "function" ? navigator.getGamepads() : [];
    for (const pad of pads) {
        // The browser's gamepad list holds null for empty slots.
        const motor = pad && pad.vibrationActuator;
        if (motor && typeof motor.playEffect === "function") {
            motor.playEffect("dual-rumble", {duration: milliseconds, strongMagnitude: 0.8,
                                             weakMagnitude: 0.5}).catch(function() {});
        }
    }
});

// The screen stays awake while a map runs, and the first tap of each run asks for full screen
// and the portrait lock (browsers grant both only inside a tap). The browser drops the wake lock
// by itself when the page is hidden; it is asked for again when the page shows.
EM_JS(void, TellPlaying, (int inMap, int running), {
    let page = Module.playing;
    if (!page) {
        page = Module.playing = {inMap: false, running: false, lock: null, asking: false, armed: false};
        page.sync = function() {
            const want = page.running && document.visibilityState === "visible";
            // The request is asynchronous: without `asking`, a second sync before it settles would
            // take another lock and lose track of one.
            if (want && !page.lock && !page.asking && navigator.wakeLock) {
                page.asking = true;
                navigator.wakeLock.request("screen").then(function(lock) {
                    page.asking = false;
                    page.lock = lock;
                    lock.addEventListener("release", function() {
                        if (page.lock === lock) page.lock = null;
                        page.sync();
                    });
                    // Play may have stopped while the request was pending; this second look then
                    // releases the new lock at once.
                    page.sync();
                }).catch(function() { page.asking = false; });
            } else if (!want && page.lock) {
                const lock = page.lock;
                // Cleared before the release, so that the release event cannot wipe out a newer
                // lock.
                page.lock = null;
                lock.release().catch(function() {});
            }
        };
        document.addEventListener("visibilitychange", function() { page.sync(); });
        window.addEventListener("touchend", function() {
            if (!page.armed || !page.inMap) return;
            // Disarmed before the checks, so a refused request is not repeated on every tap;
            // entering a map again arms it.
            page.armed = false;
            const root = document.documentElement;
            const installed = window.matchMedia && matchMedia("(display-mode: fullscreen)").matches;
            if (installed || document.fullscreenElement || !root.requestFullscreen) return;
            root.requestFullscreen({navigationUI: "hide"}).then(function() {
                if (screen.orientation && screen.orientation.lock) {
                    // Returned so that a refused lock also ends in the catch below.
                    return screen.orientation.lock("portrait");
                }
            }).catch(function() {});
        }, true);
    }
    if (inMap && !page.inMap) page.armed = true;
    page.inMap = !!inMap;
    page.running = !!running;
    page.sync();
});

EM_JS(int, PageContentIn, (), {
    return Module.contentIn ? 1 : 0;
});

EM_JS(void, TellPageLoaded, (), {
    if (Module.onGameLoaded) Module.onGameLoaded();
});

EM_JS(void, TellPageFailed, (const char* text), {
    if (Module.onGameFailed) Module.onGameFailed(UTF8ToString(text));
});
// clang-format on

}  // namespace

namespace engine {

void WebPage::OpenInNewTab(const std::string& url) {
    // The pointer need only live through the call, as UTF8ToString makes a JavaScript copy.
    OpenTab(url.c_str());
}

void WebPage::UnlockOnFirstGesture() {
    ListenForFirstGesture();
}

void WebPage::Vibrate(int milliseconds) {
    Buzz(milliseconds);
}

void WebPage::Playing(bool inMap, bool running) {
    TellPlaying(inMap ? 1 : 0, running ? 1 : 0);
}

bool WebPage::ContentIn() {
    return PageContentIn() != 0;
}

void WebPage::Loaded() {
    TellPageLoaded();
}

void WebPage::Failed(const std::string& text) {
    TellPageFailed(text.c_str());
}

}  // namespace engine
