#include "app/CommandLine.h"

#include "app/RunProgram.h"

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using powerlane::ParseCommandLine;
using powerlane::RunOptions;

namespace {

using app_test::Ran;

// Stdout and stderr together, so stray lines on either side count.
Ran RunBinary(const std::string& args) {
    return app_test::RunCommand("'" POWERLANE_BINARY "' " + args + " 2>&1");
}

bool IsOneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

// "-h" must not count as listed just because "--help" contains it.
bool ListsFlag(const std::string& text, const std::string& flag) {
    return std::regex_search(text, std::regex("(^|[\\s,])" + flag + "($|[\\s,=])"));
}

}  // namespace

TEST(CommandLineTest, GoodCommandLinesAreReadIntoTheirOptions) {
    RunOptions everything;
    everything.headless = true;
    everything.scene = 3;
    everything.seconds = 2.5;
    everything.seed = 42;
    everything.content = "/tmp/content";
    everything.prefs = "/tmp/prefs.json";
    RunOptions zeroes;
    zeroes.seconds = 0;
    zeroes.seed = 0;
    RunOptions largestSeed;
    largestSeed.seed = 18446744073709551615u;
    RunOptions help;
    help.help = true;
    RunOptions version;
    version.version = true;

    const struct {
        std::vector<std::string> args;
        RunOptions expected;
    } cases[] = {
        {{}, RunOptions{}},
        {{"--headless", "--scene", "3", "--seconds", "2.5", "--seed", "42", "--content",
          "/tmp/content", "--prefs", "/tmp/prefs.json"},
         everything},
        {{"--seconds", "0", "--seed", "0"}, zeroes},
        {{"--seed", "18446744073709551615"}, largestSeed},
        {{"--help"}, help},
        {{"-h"}, help},
        {{"--version"}, version},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto parsed = ParseCommandLine(c.args);
        EXPECT_EQ(parsed.error, "");
        const RunOptions& o = parsed.options;
        EXPECT_EQ(o.headless, c.expected.headless);
        EXPECT_EQ(o.scene, c.expected.scene);
        EXPECT_DOUBLE_EQ(o.seconds, c.expected.seconds);
        EXPECT_EQ(o.seed, c.expected.seed);
        EXPECT_EQ(o.content, c.expected.content);
        EXPECT_EQ(o.prefs, c.expected.prefs);
        EXPECT_EQ(o.help, c.expected.help);
        EXPECT_EQ(o.version, c.expected.version);
    }
}

TEST(CommandLineTest, BadCommandLineGivesOneLineNamingTheFlag) {
    const struct {
        std::vector<std::string> args;
        std::string flag;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--headless", "-x"}, "-x"},
        {{"--scene"}, "--scene"},
        {{"--seconds"}, "--seconds"},
        {{"--seed"}, "--seed"},
        {{"--content"}, "--content"},
        {{"--prefs"}, "--prefs"},
        {{"--scene", "abc"}, "--scene"},
        {{"--scene", "-1"}, "--scene"},
        {{"--scene", "1.5"}, "--scene"},
        {{"--scene", "99999999999"}, "--scene"},
        {{"--scene", ""}, "--scene"},
        {{"--seconds", "abc"}, "--seconds"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--seconds", "nan"}, "--seconds"},
        {{"--seconds", "inf"}, "--seconds"},
        {{"--seconds", "1e400"}, "--seconds"},
        // Too many frames to count: the run would otherwise end at once and report success.
        {{"--seconds", "1e300"}, "--seconds"},
        {{"--seconds", "2s"}, "--seconds"},
        {{"--seed", "abc"}, "--seed"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "1.5"}, "--seed"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--autopilot-profile", "clumsy"}, "--autopilot-profile"},
        {{"--record"}, "--record"},
        {{"--replay"}, "--replay"},
        // A replay's input is the record's alone.
        {{"--replay", "r", "--autopilot"}, "--autopilot"},
        {{"--press", "U@1", "--replay", "r"}, "--press"},
        {{"--replay", "r", "--record", "s"}, "--record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const std::string error = ParseCommandLine(c.args).error;
        EXPECT_NE(error.find(c.flag), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        if (c.args.size() == 2 && !c.args[1].empty() && c.args[0] != "--replay") {
            EXPECT_NE(error.find(c.args[1]), std::string::npos)
                << "the bad value is shown: " << error;
        }
    }
}

TEST(CommandLineTest, BadCommandLineExitsWithUsageCodeAndOneLine) {
    const struct {
        std::string args;
        std::string flag;
    } cases[] = {
        {"--bogus", "--bogus"},
        {"--headless --seconds nan", "--seconds"},
        {"--headless --scene -1", "--scene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Ran ran = RunBinary(c.args);
        EXPECT_EQ(ran.exitCode, 2);
        EXPECT_TRUE(IsOneLine(ran.output)) << ran.output;
        EXPECT_NE(ran.output.find(c.flag), std::string::npos) << ran.output;
    }
}

TEST(CommandLineTest, HelpListsEveryFlagTheParserAccepts) {
    const struct {
        std::string flag;
        std::vector<std::string> value;
    } accepted[] = {
        {"--headless", {}},   {"--scene", {"0"}},  {"--seconds", {"1"}}, {"--seed", {"1"}},
        {"--content", {"d"}}, {"--prefs", {"f"}},  {"--help", {}},       {"-h", {}},
        {"--version", {}},    {"--record", {"f"}}, {"--replay", {"f"}},
    };
    const Ran ran = RunBinary("--help");
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.output, powerlane::UsageText());
    for (const auto& a : accepted) {
        SCOPED_TRACE(a.flag);
        std::vector<std::string> args{a.flag};
        args.insert(args.end(), a.value.begin(), a.value.end());
        ASSERT_EQ(ParseCommandLine(args).error, "") << "the table is out of date";
        EXPECT_TRUE(ListsFlag(ran.output, a.flag)) << ran.output;
    }
}

TEST(CommandLineTest, VersionPrintsProgramNameAndVersion) {
    const Ran ran = RunBinary("--version");
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.output, "powerlane " POWERLANE_VERSION "\n");
    EXPECT_TRUE(std::regex_match(POWERLANE_VERSION, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
}
