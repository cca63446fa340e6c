/*
 * Checks what a start of the app does to its data folder and where that folder lies. Constructing
 * TestApp on a path runs the start-up, so the tests lay out files first and look at the disk
 * afterwards. The last test changes the environment of the whole process and therefore puts it
 * back.
 */
#include "program/setup.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using namespace sorvane;
using sorvane::testing::TempDir;
using sorvane::testing::TestApp;

TEST(Setup, EmptiesDownloadsWithoutFollowingLinks) {
    TempDir data;
    TempDir outside;
    std::ofstream(outside / "precious.txt") << "keep";
    fs::create_directories(data / "browser_downloads" / "nested" / "deeper");
    std::ofstream(data / "browser_downloads" / "a.gpx") << "x";
    std::ofstream(data / "browser_downloads" / "nested" / "deeper" / "b.zip") << "y";
    // One link lies at the top and one in a subfolder, so both levels of the deletion must remove
    // the link itself and leave its target alone.
    fs::create_directory_symlink(outside.path(), data / "browser_downloads" / "link-to-outside");
    fs::create_directory_symlink(outside.path(), data / "browser_downloads" / "nested" / "inner-link");
    {
        // The block ends the app before the folder is examined.
        TestApp app(data.path());
    }
    EXPECT_TRUE(fs::is_directory(data / "browser_downloads"));
    EXPECT_TRUE(fs::is_empty(data / "browser_downloads"));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
    EXPECT_TRUE(fs::is_directory(data / "databases"));
}

TEST(Setup, MissingDownloadsFolderIsNotCreated) {
    TempDir data;
    { TestApp app(data.path()); }
    EXPECT_FALSE(fs::exists(data / "browser_downloads"));
}

TEST(Setup, InvalidConfigIsKeptAsBad) {
    TempDir data;
    // This is well-formed JSON, so a value of the wrong type is enough for the file to be set
    // aside, with its text unchanged.
    std::ofstream(data / "config.json") << "{\"theme\": 3}";
    TestApp app(data.path());
    std::ifstream bad(data / "config.json.bad");
    std::string text((std::istreambuf_iterator<char>(bad)), {});
    EXPECT_EQ(text, "{\"theme\": 3}");
}

TEST(Setup, DataFolderFollowsXdg) {
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    // The text is copied because setenv may invalidate what getenv returned. Later old_xdg is only
    // compared with null, to tell an unset variable from an empty one.
    std::string saved = old_xdg ? old_xdg : "";
    std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(resolve_data_dir(), fs::path("/srv/data/com.sorvane.app"));
    setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored
    setenv("HOME", "/home/zwerg", 1);
    EXPECT_EQ(resolve_data_dir(), fs::path("/home/zwerg/.local/share/com.sorvane.app"));
    setenv("HOME", saved_home.c_str(), 1);
    if (old_xdg) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}
