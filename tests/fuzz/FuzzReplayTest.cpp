#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/FuzzTargets.h"

namespace {

namespace fs = std::filesystem;

// From the build, not from __FILE__: a compiler cache or a prefix map may make that relative.
const fs::path kCrashes = POWERLANE_TEST_CRASHES_DIR;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each input here once crashed, hung or tripped a sanitizer in its harness; the loaders must now
// take every one of them in their stride, and refuse it for the reason it was mended for, kept
// beside it in NAME.expected (one line the refusals contain), so that undoing a mend fails here
// too and not only in a sanitizer build.
TEST(FuzzReplayTest, EveryInputThatEverFailedIsNowHandled) {
    int replayed = 0;
    for (const auto& target : powerlane::fuzz::Targets()) {
        const fs::path folder = kCrashes / target.name;
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!entry.is_regular_file() || entry.path().filename() == ".keep" ||
                entry.path().extension() == ".expected") {
                continue;
            }
            SCOPED_TRACE(entry.path().string());
            const std::string bytes = ReadFile(entry.path());
            const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
            EXPECT_EQ(target.run(data, bytes.size()), 0);
            fs::path expectedFile = entry.path();
            expectedFile += ".expected";
            std::string expected = ReadFile(expectedFile);
            while (!expected.empty() && expected.back() == '\n') {
                expected.pop_back();
            }
            EXPECT_FALSE(expected.empty()) << "no refusal written in " << expectedFile;
            const std::string refusals = target.refusals(data, bytes.size());
            EXPECT_NE(refusals.find(expected), std::string::npos)
                << "expected a refusal for \"" << expected << "\"; the loaders said:\n"
                << refusals;
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
