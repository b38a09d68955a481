/*
 * Passes link and vibration requests to handlers installed at run time, each kept in a
 * function-local static. Requests are filtered first, so a handler sees just http(s) addresses and
 * positive durations. Without a handler, a request that passes does nothing.
 */
#include "engine/Platform.h"

#include "engine/Console.h"
#include "engine/Preferences.h"

namespace engine {
namespace {
std::function<void(const std::string&)>& Opener() {
    static std::function<void(const std::string&)> opener;
    return opener;
}
std::function<void(int)>& Vibrator() {
    static std::function<void(int)> vibrator;
    return vibrator;
}
}  // namespace

bool Platform::OpenLink(std::string_view url) {
    if (!(url.starts_with("https://") || url.starts_with("http://"))) {
        if (!url.empty()) {
            Console::Warning("Not opening a link that is not a web address: " + std::string(url));
        }
        return false;
    }
    if (Opener()) {
        Opener()(std::string(url));
    }
    // True means the address was accepted, even if no opener was set.
    return true;
}

void Platform::SetLinkOpener(std::function<void(const std::string&)> opener) {
    Opener() = std::move(opener);
}

void Platform::Vibrate(const Preferences& preferences, int milliseconds) {
    // Keys never stored count as vibration on, reduced motion off.
    if (!Vibrator() || milliseconds <= 0 || preferences.GetInt("vibration", 1) == 0 ||
        preferences.GetInt("reducedMotion", 0) != 0) {
        return;
    }
    Vibrator()(milliseconds);
}

void Platform::SetVibrator(std::function<void(int)> vibrator) {
    Vibrator() = std::move(vibrator);
}

}  // namespace engine

#ifndef POWERLANE_VERSION_CODE
#define POWERLANE_VERSION_CODE 0
#endif

namespace engine {

int Platform::VersionCode() {
    return POWERLANE_VERSION_CODE;
}

}  // namespace engine
