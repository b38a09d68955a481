/*
 * Checks how the program reads its command line, both by calling ParseCommandLine on lists of
 * arguments and by running the built binary through a shell. Tables drive the tests: a loop takes
 * a row, records it as a trace so that a failure names it, then compares the parsed options or
 * searches the error text. The runs of the binary add what a direct call cannot show, namely the
 * exit code and the text really printed. The usage text ties the later tests together, as it is
 * compared with the binary's output, a table of accepted flags and the README.
 */
#include "app/CommandLine.h"

#include "app/RunProgram.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using powerlane::ParseCommandLine;
using powerlane::RunOptions;

namespace {

using app_test::Ran;

// Stdout and stderr together, so stray lines on either side count.
Ran RunBinary(const std::string& args) {
    // The quotes keep a binary path with spaces in one piece, while args is left to the shell to
    // split, so a caller has to quote any value that holds spaces itself.
    return app_test::RunCommand("'" POWERLANE_BINARY "' " + args + " 2>&1");
}

// The first newline has to be the last character: "a\n" passes (position 1, size 2), "a\nb\n"
// fails (position 1, size 4). The empty check must come first, because size() - 1 wraps round for
// empty text and would equal the npos that find returns.
bool IsOneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

// "-h" must not count as listed just because "--help" contains it.
bool ListsFlag(const std::string& text, const std::string& flag) {
    // The flag goes into the pattern unescaped, so it may hold only characters without a meaning
    // in a regex, such as letters and dashes. In "-h, --help" the flag "-h" matches at the start;
    // in "--help" alone it does not, since a dash stands before it.
    return std::regex_search(text, std::regex("(^|[\\s,])" + flag + "($|[\\s,=])"));
}

}  // namespace

// Rows leave the options they do not mention at their defaults, and the loop compares the same
// fields for every row, so a flag that also disturbs another of these options fails too.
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
    // 2^64 - 1, the largest number 64 unsigned bits can hold. The table of bad command lines tries
    // the next one up, ending in 616, which must be refused and not wrap to 0.
    largestSeed.seed = 18446744073709551615u;
    RunOptions help;
    help.help = true;
    RunOptions version;
    version.version = true;
    RunOptions window;
    window.windowWidth = 1920;
    window.windowHeight = 1080;
    window.fullscreen = true;
    RunOptions screenshot;
    screenshot.scene = 2;
    screenshot.screenshot = "shot.png";
    screenshot.screenshotAt = 5;
    RunOptions clicks;
    clicks.clicks = {{"Canvas/PauseButton", 3}, {"Canvas/A@B", 0.5}};
    RunOptions largestWindow;
    // Both ends of the accepted range at once, 8192 wide and 64 high; 8193 is refused in the table
    // of bad command lines.
    largestWindow.windowWidth = 8192;
    largestWindow.windowHeight = 64;
    RunOptions check;
    check.checkContent = true;
    // Copied from check, so checkContent stays on. Two spellings must lead here, and in
    // "--check-content --content mine" the word after the first flag has to be read as a flag, not
    // as the folder.
    RunOptions checkFolder = check;
    checkFolder.content = "mine";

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
        {{"--window", "1920x1080", "--fullscreen"}, window},
        {{"--scene", "2", "--screenshot", "shot.png", "--at", "5"}, screenshot},
        {{"--click", "Canvas/PauseButton@3", "--click", "Canvas/A@B@0.5"}, clicks},
        {{"--window", "8192x64"}, largestWindow},
        {{"--check-content"}, check},
        {{"--check-content", "mine"}, checkFolder},
        {{"--check-content", "--content", "mine"}, checkFolder},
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
        EXPECT_EQ(o.windowWidth, c.expected.windowWidth);
        EXPECT_EQ(o.windowHeight, c.expected.windowHeight);
        EXPECT_EQ(o.fullscreen, c.expected.fullscreen);
        EXPECT_EQ(o.screenshot, c.expected.screenshot);
        EXPECT_EQ(o.screenshotAt, c.expected.screenshotAt);
        EXPECT_EQ(o.checkContent, c.expected.checkContent);
        // An assertion that stops the test, because the loop below uses the same index on both
        // lists and would read past the end of a shorter expected one.
        ASSERT_EQ(o.clicks.size(), c.expected.clicks.size());
        for (size_t i = 0; i < o.clicks.size(); ++i) {
            EXPECT_EQ(o.clicks[i].path, c.expected.clicks[i].path);
            EXPECT_DOUBLE_EQ(o.clicks[i].at, c.expected.clicks[i].at);
        }
    }
}

TEST(CommandLineTest, BadCommandLineGivesOneLineNamingTheFlag) {
    const struct {
        std::vector<std::string> args;
        // Text the error must contain. It is usually the flag, but the oversized windows look for
        // the allowed range, and the megabyte of dashes for its first few characters.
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
        {{"--window"}, "--window"},
        {{"--window", "540"}, "--window"},
        {{"--window", "540x"}, "--window"},
        {{"--window", "x960"}, "--window"},
        {{"--window", "0x960"}, "--window"},
        {{"--window", "540x-960"}, "--window"},
        {{"--window", "540x99999"}, "--window"},
        // Past what a GL driver draws into: 16384x16384 took gigabytes for one screenshot.
        {{"--window", "8193x960"}, "from 64 to 8192"},
        {{"--window", "16384x16384"}, "from 64 to 8192"},
        {{"--window", "540 x 960"}, "--window"},
        {{"--screenshot"}, "--screenshot"},
        {{"--at"}, "--at"},
        {{"--at", "-1"}, "--at"},
        {{"--at", "nan"}, "--at"},
        {{"--at", "1e300"}, "--at"},
        {{"--click"}, "--click"},
        {{"--click", "Canvas/PauseButton"}, "--click"},
        {{"--click", "@3"}, "--click"},
        {{"--click", "Canvas/PauseButton@-1"}, "--click"},
        {{"--click", "Canvas/PauseButton@soon"}, "--click"},
        {{"--autopilot-profile", "clumsy"}, "--autopilot-profile"},
        {{"--record"}, "--record"},
        {{"--replay"}, "--replay"},
        // A replay's input is the record's alone.
        {{"--replay", "r", "--autopilot"}, "--autopilot"},
        {{"--press", "U@1", "--replay", "r"}, "--press"},
        {{"--replay", "r", "--record", "s"}, "--record"},
        // Values that would break or flood the one line.
        {{"--scene", "1\n2"}, "--scene"},
        {{"--press", std::string(1 << 20, 'N')}, "--press"},
        {{std::string(1 << 20, '-')}, "---"},
        {{"--window", std::string(1 << 20, 'x')}, "--window"},
        {{"--at", "1\n2"}, "--at"},
        {{"--click", std::string(1 << 20, 'x')}, "--click"},
        {{"--autopilot-profile", "a\nb"}, "--autopilot-profile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const std::string error = ParseCommandLine(c.args).error;
        EXPECT_NE(error.find(c.flag), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // The limit matters for the rows with 1 << 20 characters: an error that echoed such a
        // value whole would be over a million characters long.
        EXPECT_LE(error.size(), 200u) << "readable";
        // Only a flag followed by one short, printable value has to be quoted back in the error.
        // Long values and those with a newline are left out, since they have to be cut or altered
        // to keep the error short and on one line.
        if (c.args.size() == 2 && !c.args[1].empty() && c.args[0] != "--replay" &&
            c.args[1].size() < 60 && c.args[1].find('\n') == std::string::npos) {
            EXPECT_NE(error.find(c.args[1]), std::string::npos)
                << "the bad value is shown: " << error;
        }
    }
}

// A screenshot is taken at a game second, by the window's renderer.
TEST(CommandLineTest, ScreenshotFlagsAreAskedForTogetherAndWithTheWindow) {
    const struct {
        std::vector<std::string> args;
        // The flag the error has to name: the missing partner when one of the pair is given alone,
        // or the one that rules a screenshot out.
        std::string flag;
    } cases[] = {
        {{"--screenshot", "shot.png"}, "--at"},
        {{"--at", "5"}, "--screenshot"},
        {{"--headless", "--screenshot", "shot.png", "--at", "5"}, "--headless"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const std::string error = ParseCommandLine(c.args).error;
        EXPECT_NE(error.find(c.flag), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// The same refusals seen from outside. As stderr is merged into the output, IsOneLine also proves
// that nothing else was printed before the program gave up.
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

// The table is kept by hand, so a new flag needs a row here to be covered. Each row is first
// parsed, to show that the flag is really accepted, and then looked for in the help.
TEST(CommandLineTest, HelpListsEveryFlagTheParserAccepts) {
    const struct {
        std::string flag;
        // Whatever must follow the flag for the command line to be valid. "--screenshot" is
        // refused without "--at", so its row carries "f.png", "--at" and "1".
        std::vector<std::string> value;
    } accepted[] = {
        {"--headless", {}},
        {"--scene", {"0"}},
        {"--seconds", {"1"}},
        {"--seed", {"1"}},
        {"--content", {"d"}},
        {"--prefs", {"f"}},
        {"--help", {}},
        {"-h", {}},
        {"--version", {}},
        {"--window", {"540x960"}},
        {"--fullscreen", {}},
        {"--screenshot", {"f.png", "--at", "1"}},
        {"--at", {"1", "--screenshot", "f.png"}},
        {"--record", {"f"}},
        {"--replay", {"f"}},
        {"--autopilot-profile", {"human"}},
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

namespace {

// The lines of `text` after the line `from` up to the first empty line or the line `to`.
std::string LinesAfter(const std::string& text, const std::string& from, const std::string& to) {
    std::istringstream in(text);
    std::string line;
    // Stops at the wanted line or at the end of the text. In the second case the next loop reads
    // nothing and the result is empty.
    while (std::getline(in, line) && line != from) {
    }
    std::string block;
    // Every line gets its newline back, so a last line without one still compares equal. Passing
    // an empty `to` adds no second stop, as an empty line ends the block anyway.
    while (std::getline(in, line) && !line.empty() && line != to) {
        block += line + "\n";
    }
    return block;
}

}  // namespace

// The README lists the options as --help prints them, so a new flag is documented in both.
TEST(CommandLineTest, ReadmeListsTheOptionsExactlyAsHelpPrintsThem) {
    std::ifstream in(POWERLANE_TEST_CONTENT_DIR "/../README.md");
    ASSERT_TRUE(in) << "no README.md beside the content folder";
    // The extra parentheses round the first iterator make this a variable; without them it would
    // declare a function.
    const std::string readme((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    // The search starts at the heading, so the same usage line earlier in the README is not picked
    // up. Without the heading, substr throws and the test fails.
    const std::string documented =
        LinesAfter(readme.substr(readme.find("## Command line")), "powerlane [options]", "```");
    const std::string printed = LinesAfter(powerlane::UsageText(), "Options:", "");
    // Two empty blocks would compare equal, so this makes sure there is a list of options to
    // compare at all.
    ASSERT_NE(printed, "");
    EXPECT_EQ(documented, printed);
}

TEST(CommandLineTest, VersionPrintsProgramNameAndVersion) {
    const Ran ran = RunBinary("--version");
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.output, "powerlane " POWERLANE_VERSION "\n");
    // regex_match has to cover the whole text: "1.2.3" passes, while "1.2" and "1.2.3-beta" do
    // not.
    EXPECT_TRUE(std::regex_match(POWERLANE_VERSION, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
}
