/*
 * Stateless logging entry points: each public call formats its text through Body, styles it and
 * writes it to the console at once. No instance is needed.
 */
#pragma once

#include <string>
#include <string_view>

#include "engine/Color.h"

namespace Global {

// Time-stamped, tagged, coloured lines on the developer console.
class Log {
public:
    static void MyLog(std::string_view s);
    static void MyLog(std::string_view s, int size);
    static void MyLog(std::string_view s, const engine::Color& color);
    static void MyBoldLog(std::string_view s);
    static void MyGreenLog(std::string_view s);
    static void MyMagentaLog(std::string_view s);
    static void MyBigLog(std::string_view s);
    static void MyYellowLog(std::string_view s);
    static void MyFuchsiaLog(std::string_view s);
    static void MyCyanLog(std::string_view s);

private:
    // Returns an unstyled line; callers apply size, colour or bold around the whole of it, stamp
    // included.
    static std::string Body(std::string_view tag, std::string_view s);
    static const int normalSize;
};

}  // namespace Global
