#include "app/DataFolders.h"

#include <fstream>

#include <gtest/gtest.h>

#include "app/RunProgram.h"

namespace fs = std::filesystem;
using powerlane::ResolveDataFolders;
using powerlane::RunOptions;

// An installed program reads the data beside it; a program with none beside it reads the
// build's; a folder given on the command line always wins.
TEST(DataFoldersTest, InstalledDataBesideTheProgramComesBeforeTheBuildTree) {
    app_test::TempDir dir;
    const fs::path bin = dir.path() / "bin";
    const fs::path data = dir.path() / "share/powerlane";
    fs::create_directories(bin);
    fs::create_directories(data / "content");

    RunOptions bare;
    ResolveDataFolders(bare, bin);
    EXPECT_EQ(bare.content, fs::path(POWERLANE_CONTENT_DIR)) << "no build list beside it";

    std::ofstream(data / "content/build.json") << "{}";
    RunOptions installed;
    ResolveDataFolders(installed, bin);
    EXPECT_EQ(installed.content, data / "content");
    EXPECT_EQ(installed.generated, data / "generated");

    RunOptions chosen;
    chosen.content = "/elsewhere/content";
    ResolveDataFolders(chosen, bin);
    EXPECT_EQ(chosen.content, fs::path("/elsewhere/content"));
    EXPECT_EQ(chosen.generated, data / "generated");

    RunOptions unknown;
    ResolveDataFolders(unknown, std::nullopt);
    EXPECT_EQ(unknown.content, fs::path(POWERLANE_CONTENT_DIR));
    EXPECT_EQ(unknown.generated, fs::path(POWERLANE_GENERATED_DIR));
}
