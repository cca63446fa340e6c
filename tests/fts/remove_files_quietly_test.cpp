/*
 * Checks that removing a list of paths deletes a folder with its contents as well as a single
 * file, passes over a path that does not exist, empties the caller's list and leaves the
 * surrounding folder standing.
 */
#include "db/fts/remove_files_quietly.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

TEST(RemoveFilesQuietly, RemovesFoldersWithContentsAndIgnoresWhatIsMissing) {
    sorvane::testing::TempDir dir;
    fs::create_directories(dir / "zip-1" / "inner");
    std::ofstream(dir / "zip-1" / "inner" / "a.gpx") << "x";
    std::ofstream(dir / "single.gpx") << "y";
    std::vector<fs::path> paths{dir / "zip-1", dir / "never-made", dir / "single.gpx"};
    sorvane::fts::remove_files_quietly(paths);
    EXPECT_TRUE(paths.empty());
    EXPECT_FALSE(fs::exists(dir / "zip-1"));
    EXPECT_FALSE(fs::exists(dir / "single.gpx"));
    EXPECT_TRUE(fs::exists(dir.path()));
}
