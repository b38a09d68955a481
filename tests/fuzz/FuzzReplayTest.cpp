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

// Each input here once crashed, hung or tripped a sanitizer in its harness; the loaders must now
// take every one of them in their stride.
TEST(FuzzReplayTest, EveryInputThatEverFailedIsNowHandled) {
    int replayed = 0;
    for (const auto& target : powerlane::fuzz::Targets()) {
        const fs::path folder = kCrashes / target.name;
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!entry.is_regular_file() || entry.path().filename() == ".keep") {
                continue;
            }
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
            EXPECT_EQ(target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
