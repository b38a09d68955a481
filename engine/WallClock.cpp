/*
 * LocalNow returns the time held in one static optional while Fix has filled it, and the converted
 * system clock before any Fix or after Release.
 */
#include "engine/WallClock.h"

#include <optional>

namespace engine {
namespace {
std::optional<std::tm>& Fixed() {
    static std::optional<std::tm> fixed;
    return fixed;
}
}  // namespace

std::tm WallClock::LocalNow() {
    if (Fixed()) {
        return *Fixed();
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void WallClock::Fix(const std::tm& time) {
    Fixed() = time;
}
void WallClock::Release() {
    Fixed().reset();
}

}  // namespace engine
