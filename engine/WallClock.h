#pragma once

#include <ctime>
#include <functional>

namespace engine {

// The local date and time as the console's time stamps see it. Tests fix it.
class WallClock {
public:
    static std::tm LocalNow();
    static void Fix(const std::tm& time);
    static void Release();
};

}  // namespace engine
