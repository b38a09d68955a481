#pragma once

namespace Global {

class Sys {
public:
    enum class OS { Android = 0, WindowsStandAlone = 1, WindowsEditor = 2, Linux = 3, IOS = 4 };

    // The operating-system family; every family without a case of its own counts as Android.
    static OS currentOS();
};

}  // namespace Global
