// The downloads' pure rules: classification by name and address, display and
// stored names, quick add's marker against a manual clock, and which paths
// the cleanup may remove.
#include "browser/download_rules.h"
#include "browser/browser_clock.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace sorvane::testing {
namespace {

using browser::DownloadKind;
using std::chrono::seconds;

SiteOrigins sites() {
    SiteOrigins s;
    s.geocaching = "https://www.geocaching.com";
    s.labs = "https://labs.geocaching.com";
    s.project_gc = "https://project-gc.com";
    return s;
}

// The name's extension decides first. The address counts only when the name gives no answer, or
// when the site and path are known. "data.gpx.exe" therefore stays refused although its address
// ends in data.gpx, while an empty name takes ".gpx" from /get/file.gpx.
TEST(DownloadRules, ClassifiesByNameThenAddress) {
    struct Case {
        const char* name;
        const char* url;
        std::optional<DownloadKind> kind;
    };
    // The host rows fix how far a site match reaches. geocaching.com passes without its "www", but
    // sub.geocaching.com does not. api.project-gc.com counts as part of project-gc.com, while
    // notproject-gc.com merely ends in the same letters and must fail, so a plain suffix
    // comparison is not enough.
    const Case cases[] = {
        {"GC1A2B3.gpx", "https://elsewhere.example/x", DownloadKind::Gpx},
        {"data.GPX", "https://elsewhere.example/x", DownloadKind::Gpx},
        {"data.gpx.exe", "https://elsewhere.example/data.gpx", std::nullopt},
        {"setup.exe", "https://www.geocaching.com/setup.exe", std::nullopt},
        {"list.zip", "https://elsewhere.example/x", DownloadKind::Zip},
        {"found.csv", "https://elsewhere.example/x", DownloadKind::Csv},
        {"downloadpq.ashx", "https://www.geocaching.com/pocket/downloadpq.ashx?g=1", DownloadKind::Zip},
        {"downloadpq.ashx", "https://geocaching.com/POCKET/downloadpq.ashx", DownloadKind::Zip},
        {"downloadpq.ashx", "https://evil.example/pocket/downloadpq.ashx", std::nullopt},
        {"downloadpq.ashx", "https://sub.geocaching.com/pocket/downloadpq.ashx", std::nullopt},
        {"export.php", "https://api.project-gc.com/export.php?format=CSV", DownloadKind::Csv},
        {"export.php", "https://project-gc.com/export.php?format=json", std::nullopt},
        {"export.php", "https://notproject-gc.com/export.php?format=csv", std::nullopt},
        {"", "https://elsewhere.example/", std::nullopt},
        {"", "https://elsewhere.example/get/file.gpx", DownloadKind::Gpx},
        {"", "https://elsewhere.example/get/FILE.ZIP", DownloadKind::Zip},
        {".gpx", "https://elsewhere.example/a.csv", DownloadKind::Csv},  // a leading dot alone is no extension
        {"..", "https://elsewhere.example/", std::nullopt},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the streamed name and address tell
    // which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(browser::classify_download(sites(), c.name, c.url), c.kind) << c.name << " " << c.url;
}

// A name of blanks counts as no name. Percent escapes from the path are kept as they stand, so
// "a%20b.gpx" is not turned into "a b.gpx".
TEST(DownloadRules, DisplayNameFallsBackToThePathThenToDownload) {
    EXPECT_EQ(browser::download_display_name("  GC1.gpx ", "https://x.example/a"), "GC1.gpx");
    EXPECT_EQ(browser::download_display_name("", "https://x.example/get/a%20b.gpx"), "a%20b.gpx");
    EXPECT_EQ(browser::download_display_name(" ", "https://x.example/"), "download");
    EXPECT_EQ(browser::download_display_name("", "not a url"), "download");
}

// An extension that already fits the kind is kept in its own case, otherwise the kind's extension
// is appended: "downloadpq.ashx" becomes "downloadpq.ashx.zip". Separators such as "/" and ":"
// become "_", so a name cannot lead into another folder.
TEST(DownloadRules, FileNamesEndInTheKindsExtensionAndAreCutTo200Bytes) {
    EXPECT_EQ(browser::download_file_name("GC1A2B3.GPX", DownloadKind::Gpx), "GC1A2B3.GPX");
    EXPECT_EQ(browser::download_file_name("downloadpq.ashx", DownloadKind::Zip), "downloadpq.ashx.zip");
    EXPECT_EQ(browser::download_file_name("a/b:c.csv", DownloadKind::Csv), "a_b_c.csv");
    EXPECT_EQ(browser::download_file_name("", DownloadKind::Gpx), "download.gpx");

    // 250 letters plus ".gpx" make 254 bytes. The extension survives the cut, so 200 - 4 leaves
    // 196 letters of the stem.
    const std::string long_ascii(250, 'a');
    const std::string cut = browser::download_file_name(long_ascii + ".gpx", DownloadKind::Gpx);
    EXPECT_EQ(cut, std::string(196, 'a') + ".gpx");

    // "ä" is two bytes: 130 of them do not fit; the cut never splits one.
    std::string umlauts;
    for (int i = 0; i < 130; ++i) umlauts += "\xC3\xA4";
    const std::string cut_utf8 = browser::download_file_name(umlauts + ".zip", DownloadKind::Zip);
    EXPECT_LE(cut_utf8.size(), browser::kMaxStoredNameBytes);
    EXPECT_EQ(cut_utf8.size(), 196u + 4u);  // 98 whole letters
    EXPECT_EQ(cut_utf8.substr(cut_utf8.size() - 4), ".zip");
    EXPECT_EQ(cut_utf8.substr(0, 2), "\xC3\xA4");
    // Index 195 is the last byte before ".zip" and must be the second half of a letter. The cast
    // is needed because a signed char would hold 0xA4 as a negative number and never equal 164.
    EXPECT_EQ(static_cast<unsigned char>(cut_utf8[195]), 0xA4);
    // The time prefix adds 14 bytes, 214 in all, which stays below the 255 bytes that common file
    // systems allow for one name.
    EXPECT_LT(("1700000000000_" + cut_utf8).size(), 255u);
}

TEST(DownloadRules, StoredNamesInOneMillisecondStayApart) {
    std::set<std::string> taken;
    // The set plays the part of the folder. It is captured by reference, so each name inserted
    // below is seen by the next call, which then has to move on to "_2" and "_3".
    const auto is_taken = [&](const std::string& n) { return taken.count(n) > 0; };
    for (int i = 0; i < 3; ++i) taken.insert(browser::stored_download_name(1700000000123, "GC1.gpx", is_taken));
    EXPECT_EQ(taken, (std::set<std::string>{"1700000000123_GC1.gpx", "1700000000123_2_GC1.gpx",
                                            "1700000000123_3_GC1.gpx"}));
    // A time before the epoch is raised to 0, and a null predicate means that no name is taken.
    EXPECT_EQ(browser::stored_download_name(-5, "x.gpx", nullptr), "0_x.gpx");
}

// The time is passed in as t0 plus an offset and the clock itself stays put, so every check below
// reads as seconds since arming.
TEST(DownloadRules, QuickAddMarkerHoldsForItsTabUntilItsDeadline) {
    browser::ManualClock clock;
    const auto t0 = clock.monotonic();
    std::optional<browser::QuickAddMarker> marker;
    const auto arm = [&](uint64_t tab, seconds window) { marker = browser::QuickAddMarker{tab, t0 + window}; };

    arm(1, browser::kQuickAddCacheWindow);
    EXPECT_FALSE(browser::take_quick_add_marker(marker, 2, t0 + seconds(5)));  // another tab: stays armed
    EXPECT_TRUE(marker.has_value());
    EXPECT_TRUE(browser::take_quick_add_marker(marker, 1, t0 + seconds(19)));
    EXPECT_FALSE(marker.has_value());  // consumed
    EXPECT_FALSE(browser::take_quick_add_marker(marker, 1, t0 + seconds(19)));

    arm(1, browser::kQuickAddCacheWindow);
    EXPECT_TRUE(browser::take_quick_add_marker(marker, 1, t0 + seconds(20)));  // at the deadline still counts
    arm(1, browser::kQuickAddCacheWindow);
    EXPECT_FALSE(browser::take_quick_add_marker(marker, 1, t0 + seconds(21)));
    EXPECT_FALSE(marker.has_value());  // expired: cleared

    arm(3, browser::kQuickAddListWindow);
    EXPECT_TRUE(browser::take_quick_add_marker(marker, 3, t0 + seconds(30)));
    arm(3, browser::kQuickAddListWindow);
    // Tab 2 does not own this marker, yet the call clears it: expiry has to be looked at before
    // the tab is compared, or a stale marker would linger until its own tab downloads again.
    EXPECT_FALSE(browser::take_quick_add_marker(marker, 2, t0 + seconds(46)));  // any tab after the deadline clears it
    EXPECT_FALSE(marker.has_value());
}

// Builds a download folder with one file and one nested folder, next to files that must survive.
// The two links inside the folder point out of it, so a removal that followed them would show as a
// missing keep.gpx.
struct CleanupTest : ::testing::Test {
    CleanupTest() {
        std::filesystem::create_directories(downloads);
        std::ofstream(dir / "config.json") << "{}";
        std::ofstream(downloads / "1_GC1.gpx") << "<gpx/>";
        std::filesystem::create_directories(downloads / "zip_1_1" / "inner");
        std::ofstream(downloads / "zip_1_1" / "inner" / "a.gpx") << "<gpx/>";
        std::filesystem::create_directories(dir / "outside");
        std::ofstream(dir / "outside" / "keep.gpx") << "<gpx/>";
        std::filesystem::create_symlink(dir / "outside" / "keep.gpx", downloads / "link.gpx");
        std::filesystem::create_directory_symlink(dir / "outside", downloads / "linkdir");
    }
    TempDir dir;
    // Initialised from dir, so it must stay declared after it. Both are ready before the
    // constructor body runs.
    std::filesystem::path downloads = dir / "browser_downloads";
};

TEST_F(CleanupTest, RemovesOnlyWhatLiesInsideTheFolder) {
    // Some of these start with the folder's path and still lead elsewhere: "zip_1_1/../.." is the
    // parent of the download folder. A comparison of the text alone would let them through.
    const std::filesystem::path untouched[] = {
        downloads,
        downloads / ".." / "config.json",
        downloads / "link.gpx",
        downloads / "linkdir",
        downloads / "missing.gpx",
        dir / "outside" / "keep.gpx",
        downloads / "zip_1_1" / ".." / "..",
    };
    for (const auto& path : untouched) browser::remove_download_inside(downloads, path);
    EXPECT_TRUE(std::filesystem::is_directory(downloads));
    EXPECT_TRUE(std::filesystem::exists(dir / "config.json"));
    EXPECT_TRUE(std::filesystem::exists(dir / "outside" / "keep.gpx"));
    EXPECT_TRUE(std::filesystem::exists(downloads / "1_GC1.gpx"));

    // The counterpart: a plain file goes, and an unpacked folder goes with everything below it,
    // here inner/a.gpx.
    browser::remove_download_inside(downloads, downloads / "1_GC1.gpx");
    browser::remove_download_inside(downloads, downloads / "zip_1_1");
    EXPECT_FALSE(std::filesystem::exists(downloads / "1_GC1.gpx"));
    EXPECT_FALSE(std::filesystem::exists(downloads / "zip_1_1"));
    EXPECT_TRUE(std::filesystem::exists(dir / "outside" / "keep.gpx"));
}

}  // namespace
}  // namespace sorvane::testing
