/*
 * Fixes the platform at compile time; Android toolchains define __linux__ too, hence the extra
 * __ANDROID__ test.
 */
#include "core/Sys.h"

#include "engine/Console.h"

namespace Global {

Sys::OS Sys::currentOS() {
#if defined(_WIN32)
    return OS::WindowsStandAlone;
#elif defined(__linux__) && !defined(__ANDROID__)
    engine::Console::Warning(" #MyLog LINUX DETECTED");
    return OS::Linux;
#else
    return OS::Android;
#endif
}

}  // namespace Global
