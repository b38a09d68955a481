/*
 * Turns a message into one console line: Body adds the time and tag, the StringExtension helpers
 * wrap the result in styling, and Console receives it. The methods differ in styling, nesting
 * order and severity.
 */
#include "core/Log.h"

#include <fmt/format.h>

#include "core/StringExtension.h"
#include "engine/Console.h"
#include "engine/WallClock.h"

namespace Global {

using engine::Console;
using namespace StringExtension;

// Shared by the methods that neither take a size nor set their own; MyBigLog uses 16.
const int Log::normalSize = 14;

namespace {
constexpr std::string_view kTag = "  #MyLog  ";
constexpr std::string_view kShortTag = " #MyLog  ";
}  // namespace

// tm_mon counts from zero, hence the + 1. On 5 March at 09:07:03 the stamp reads 03.05 09:07:03,
// month first.
std::string Log::Body(std::string_view tag, std::string_view s) {
    const std::tm now = engine::WallClock::LocalNow();
    return fmt::format("  {:02}.{:02} {:02}:{:02}:{:02} {}{} ", now.tm_mon + 1, now.tm_mday,
                       now.tm_hour, now.tm_min, now.tm_sec, tag, s);
}

void Log::MyLog(std::string_view s) {
    Console::Warning(Color(Size(Body(kShortTag, s), normalSize), "white"));
}
void Log::MyLog(std::string_view s, int size) {
    Console::Warning(Size(Body(kTag, s), size));
}
void Log::MyLog(std::string_view s, const engine::Color& color) {
    Console::Warning(Color(Body(kTag, s), color.ToString()));
}
void Log::MyBoldLog(std::string_view s) {
    Console::Warning(Bold(Body(kTag, s)));
}
void Log::MyGreenLog(std::string_view s) {
    Console::Warning(Size(Color(Body(kTag, s), "lime"), normalSize));
}
// Goes out as Information, whereas the other methods send a Warning, so a filter on severity
// treats it differently.
void Log::MyMagentaLog(std::string_view s) {
    Console::Information(Size(Color(Body(kTag, s), "magenta"), normalSize));
}
void Log::MyBigLog(std::string_view s) {
    Console::Warning(Color(Size(Body(kTag, s), 16), "white"));
}
void Log::MyYellowLog(std::string_view s) {
    Console::Warning(Size(Color(Body(kTag, s), "yellow"), normalSize));
}
void Log::MyFuchsiaLog(std::string_view s) {
    Console::Warning(Size(Color(Body(kTag, s), "Fuchsia"), normalSize));
}
void Log::MyCyanLog(std::string_view s) {
    Console::Warning(Size(Color(Body(kTag, s), "cyan"), normalSize));
}

}  // namespace Global
