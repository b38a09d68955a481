/*
 * Checks the text and level of the lines that the Log functions write to the console. A test fixes
 * the wall clock with LocalTime, runs a single call through WriteOne, which captures the console
 * around it, and compares the line with a literal, stamp included. The clock setting is shared by
 * the whole process, so the fixture lifts it after each test.
 */
#include "core/Log.h"

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Color.h"
#include "engine/Console.h"
#include "engine/WallClock.h"

using engine::LogLevel;
using Global::Log;

namespace {

// std::tm counts years from 1900 and months from 0, so March is given as 3 and stored as 2. The
// fields not set here, such as the weekday, stay zero.
std::tm LocalTime(int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

class LogTest : public testing::Test {
protected:
    void TearDown() override { engine::WallClock::Release(); }

    // Expects exactly one line from the call. With none, an empty line is returned, so that
    // front() is not called on an empty list and the caller's comparison fails normally.
    static engine::ConsoleLine WriteOne(const std::function<void()>& write) {
        engine::ConsoleCapture cap;
        write();
        EXPECT_EQ(cap.Lines().size(), 1u);
        return cap.Lines().empty() ? engine::ConsoleLine{} : cap.Lines().front();
    }
};

}  // namespace

TEST_F(LogTest, EachFunctionWritesItsExactTextAtItsLevel) {
    engine::WallClock::Fix(LocalTime(3, 7, 9, 5, 2));
    const std::string s = "Loading rewarded Ad";
    // Stamp, two-space tag and message, as every function but the one-argument MyLog lays them out.
    const std::string body = "  03.07 09:05:02   #MyLog  Loading rewarded Ad ";
    struct Case {
        const char* function;
        std::function<void()> write;
        std::string text;
        LogLevel level;
    };
    // The one-argument form spells its text out because it has two spaces after the time where
    // body has three.
    const std::vector<Case> cases = {
        {"MyLog(s)", [&] { Log::MyLog(s); },
         "<color=white><size=14>  03.07 09:05:02  #MyLog  Loading rewarded Ad </size></color>",
         LogLevel::Warning},
        {"MyLog(s, size)", [&] { Log::MyLog(s, 20); }, "<size=20>" + body + "</size>",
         LogLevel::Warning},
        {"MyLog(s, color)",
         [&] {
             // Components are printed with three decimals, so 1 shows as 1.000.
             Log::MyLog(s, engine::Color{1, 0, 0, 1});
         },
         "<color=RGBA(1.000, 0.000, 0.000, 1.000)>" + body + "</color>", LogLevel::Warning},
        {"MyBoldLog", [&] { Log::MyBoldLog(s); }, "<b>" + body + "</b>", LogLevel::Warning},
        {"MyGreenLog", [&] { Log::MyGreenLog(s); },
         "<size=14><color=lime>" + body + "</color></size>", LogLevel::Warning},
        {"MyMagentaLog", [&] { Log::MyMagentaLog(s); },
         "<size=14><color=magenta>" + body + "</color></size>", LogLevel::Information},
        {"MyBigLog", [&] { Log::MyBigLog(s); }, "<color=white><size=16>" + body + "</size></color>",
         LogLevel::Warning},
        {"MyYellowLog", [&] { Log::MyYellowLog(s); },
         "<size=14><color=yellow>" + body + "</color></size>", LogLevel::Warning},
        {"MyFuchsiaLog", [&] { Log::MyFuchsiaLog(s); },
         "<size=14><color=Fuchsia>" + body + "</color></size>", LogLevel::Warning},
        {"MyCyanLog", [&] { Log::MyCyanLog(s); },
         "<size=14><color=cyan>" + body + "</color></size>", LogLevel::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        const engine::ConsoleLine line = WriteOne(c.write);
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.level, c.level);
    }
}

TEST_F(LogTest, StampHasTwoDigitFieldsOnTheTwentyFourHourClock) {
    struct Case {
        std::tm time;
        const char* stamp;
    };
    // The first case needs padding in all its fields, and its five values differ, so swapped
    // fields would show; 23 would read 11 on a twelve-hour clock.
    const std::vector<Case> cases = {
        {LocalTime(1, 2, 3, 4, 5), "01.02 03:04:05"},
        {LocalTime(12, 31, 23, 59, 58), "12.31 23:59:58"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        engine::WallClock::Fix(c.time);
        EXPECT_EQ(WriteOne([] { Log::MyBoldLog("x"); }).text,
                  std::string("<b>  ") + c.stamp + "   #MyLog  x </b>");
    }
}

TEST_F(LogTest, MessageWithBracesIsNotTreatedAsAFormat) {
    engine::WallClock::Fix(LocalTime(3, 7, 9, 5, 2));
    EXPECT_EQ(WriteOne([] { Log::MyLog("{} {0} 100%", 12); }).text,
              "<size=12>  03.07 09:05:02   #MyLog  {} {0} 100% </size>");
}
