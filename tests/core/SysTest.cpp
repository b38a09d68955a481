/*
 * On desktop Linux, checks that currentOS answers Linux and logs one warning without rich-text
 * tags; on other platforms no test is compiled.
 */
#include "core/Sys.h"

#include <gtest/gtest.h>

#include "engine/Console.h"

#if defined(__linux__) && !defined(__ANDROID__)
TEST(Sys, CurrentOsOnLinuxWarnsInPlainTextAndReportsLinux) {
    engine::ConsoleCapture cap;
    EXPECT_EQ(Global::Sys::currentOS(), Global::Sys::OS::Linux);
    ASSERT_EQ(cap.Lines().size(), 1u);
    EXPECT_EQ(cap.Lines()[0].text, " #MyLog LINUX DETECTED");
    EXPECT_EQ(cap.Lines()[0].level, engine::LogLevel::Warning);
}
#endif
