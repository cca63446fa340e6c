// Unpacking GPX files from archives built in the test: which entries are
// taken, their names on disk, the order, the limits, and what stays on disk.
#include "gpx/zip_extract.h"
#include "core/user_error.h"
#include "testkit/testkit.h"
#include "zip_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace sorvane::gpx::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ZipExtractTest : public ::testing::Test {
protected:
    // Every call writes the same in.zip and replaces the one before, so a test can use just one
    // archive at a time.
    fs::path archive(const std::vector<ZipEntryText>& entries) {
        const fs::path path = inputs.path() / "in.zip";
        write_zip(path, entries);
        return path;
    }
    // The folder is not created here; the extraction has to do that. It lies one level below the
    // temporary folder, which lets tests look beside it as well.
    fs::path base() const { return work.path() / "sorvane-zip-import"; }
    // Collects folders as well as files at every depth, so an empty extraction folder left behind
    // also counts. A base folder that was never created gives an empty set.
    std::set<std::string> left_on_disk() const {
        std::set<std::string> names;
        if (!fs::exists(base())) return names;
        for (const auto& entry : fs::recursive_directory_iterator(base())) names.insert(entry.path().filename().string());
        return names;
    }
    // Catches UserError alone; any other exception escapes and fails the test. The text "<no
    // error>" makes a missing failure visible in the comparison.
    std::string error_of(const fs::path& path, const ZipLimits& limits = {}) {
        try {
            extract_gpx_from_zip(path, base(), limits);
        } catch (const UserError& e) {
            return e.what();
        }
        return "<no error>";
    }
    static std::vector<std::string> names_on_disk(const ZipExtraction& x) {
        std::vector<std::string> names;
        for (const ExtractedGpx& e : x.entries) names.push_back(e.path.filename().string());
        return names;
    }

    sorvane::testing::TempDir inputs;
    sorvane::testing::TempDir work;
};

// The ending is matched in any case, so "track.GPX" is taken and keeps its spelling, while the
// text file and the folder entry are passed over.
TEST_F(ZipExtractTest, OnlyGpxFilesAreTakenIntoAPrivateFolder) {
    const ZipExtraction x = extract_gpx_from_zip(
        archive({{"track.GPX", "<gpx/>"}, {"Notes.txt", "n"}, {"sub/", ""}}), base());
    ASSERT_EQ(x.entries.size(), 1u);
    EXPECT_EQ(x.entries[0].name, "track.GPX");
    EXPECT_EQ(x.entries[0].path.parent_path(), x.folder);
    EXPECT_EQ(x.entries[0].path.filename(), "track.GPX");
    std::ifstream in(x.entries[0].path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<gpx/>");
    EXPECT_EQ(x.folder.parent_path(), base());
    // rfind with position 0 can match at the very start only, so this checks that the name begins
    // with "zip_".
    EXPECT_EQ(x.folder.filename().string().rfind("zip_", 0), 0u);
    struct stat info {};
    ASSERT_EQ(::stat(x.folder.c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type. 0700 gives access to the owner
    // and to nobody else.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Covers a __MACOSX folder at the top, one further down, and a "._" file outside such a folder.
// With nothing left to unpack, no extraction folder may remain either.
TEST_F(ZipExtractTest, MacMetadataAndResourceForksAreSkippedWithoutAFolder) {
    const ZipExtraction x = extract_gpx_from_zip(
        archive({{"__MACOSX/._q.gpx", "x"}, {"data/__MACOSX/x.gpx", "x"}, {"._q.gpx", "x"}}), base());
    EXPECT_THAT(x.entries, IsEmpty());
    EXPECT_FALSE(fs::exists(x.folder));
}

TEST_F(ZipExtractTest, EntryNamesBecomeSafeFileNamesInsideTheFolder) {
    const ZipExtraction x = extract_gpx_from_zip(archive({{"a\\b\\q.gpx", "1"},
                                                          {"q.gpx", "2"},
                                                          {" :x?.gpx ", "3"},
                                                          {"....gpx", "4"},
                                                          {"../../../escape.gpx", "5"},
                                                          {"/etc/abs.gpx", "6"}}),
                                                 base());
    // Both kinds of slash separate folders and the last part alone is used, so
    // "../../../escape.gpx" becomes "escape.gpx". The second q.gpx gets a number in front, yet it
    // follows the first one, so the order does not come from the final names on disk.
    EXPECT_THAT(names_on_disk(x), ElementsAre("gpx", "_x_.gpx", "abs.gpx", "escape.gpx", "q.gpx", "1_q.gpx"));
    for (const ExtractedGpx& e : x.entries) EXPECT_EQ(e.path.parent_path(), x.folder);
    EXPECT_FALSE(fs::exists(work.path() / "escape.gpx"));
}

// The two q.gpx clash, and a number put in front of one may give a name that is taken as well,
// here by "2_q.gpx". Comparing the contents shows that no file was written over another.
TEST_F(ZipExtractTest, AThirdFileOfTheSameNameKeepsAllThree) {
    const ZipExtraction x =
        extract_gpx_from_zip(archive({{"a/q.gpx", "1"}, {"2_q.gpx", "2"}, {"b/q.gpx", "3"}}), base());
    std::set<std::string> contents;
    for (const ExtractedGpx& e : x.entries) {
        std::ifstream in(e.path);
        contents.insert(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    EXPECT_EQ(contents, (std::set<std::string>{"1", "2", "3"}));
    EXPECT_EQ(x.entries.size(), 3u);
}

TEST_F(ZipExtractTest, WaypointFilesComeLastThenNamesIgnoringCase) {
    const ZipExtraction x = extract_gpx_from_zip(archive({{"Q-WPTS.GPX", ""}, {"b.gpx", ""}, {"A.gpx", ""}}), base());
    // In plain byte order "Q-WPTS.GPX" would stand before "b.gpx", since capitals sort ahead of
    // small letters.
    EXPECT_THAT(names_on_disk(x), ElementsAre("A.gpx", "b.gpx", "Q-WPTS.GPX"));
}

TEST_F(ZipExtractTest, AnEntryOfExactlyTheLimitIsTakenOneByteMoreFailsAndLeavesNothing) {
    // Only the limit per entry is set; the others keep their defaults.
    const ZipLimits limits{.entry_bytes = 1000};
    EXPECT_EQ(extract_gpx_from_zip(archive({{"a.gpx", std::string(1000, 'x')}}), base(), limits).entries.size(), 1u);
    // Removes the files of the successful extraction, so that the check at the end sees just what
    // the failing one leaves.
    fs::remove_all(base());
    // a.gpx is within the limit and may already be unpacked when b.gpx fails with 1001 bytes. It
    // has to disappear too.
    EXPECT_EQ(error_of(archive({{"a.gpx", "ok"}, {"b.gpx", std::string(1001, 'x')}}), limits),
              "GPX-Datei im ZIP-Archiv überschreitet die maximale Größe.");
    EXPECT_THAT(left_on_disk(), IsEmpty());
}

TEST_F(ZipExtractTest, AllEntriesTogetherHaveABudget) {
    // Each entry just meets its own limit of 1000 bytes. Two make 2000 and fit the total of 2500,
    // and the third would bring it to 3000.
    const ZipLimits limits{.entry_bytes = 1000, .total_bytes = 2500};
    EXPECT_EQ(error_of(archive({{"a.gpx", std::string(1000, 'x')},
                                {"b.gpx", std::string(1000, 'x')},
                                {"c.gpx", std::string(1000, 'x')}}),
                       limits),
              "Die GPX-Dateien im ZIP-Archiv überschreiten zusammen die maximale Größe.");
    EXPECT_THAT(left_on_disk(), IsEmpty());
}

TEST_F(ZipExtractTest, TooManyEntriesAreRefusedBeforeAnythingIsWritten) {
    const ZipLimits limits{.entries = 2};
    EXPECT_EQ(error_of(archive({{"a.gpx", "1"}, {"b.gpx", "2"}, {"c.gpx", "3"}}), limits),
              "Das ZIP-Archiv hat mehr als 2 Einträge.");
    EXPECT_THAT(left_on_disk(), IsEmpty());
}

TEST_F(ZipExtractTest, TheDefaultLimits) {
    const ZipLimits limits;
    // 256 MiB for one entry (256 * 1024 * 1024) and 1 GiB in total, so four entries of full size
    // use up the budget.
    EXPECT_EQ(limits.entry_bytes, 268435456u);
    EXPECT_EQ(limits.total_bytes, 1073741824u);
    EXPECT_EQ(limits.entries, 10000u);
}

TEST_F(ZipExtractTest, UnreadableArchivesFailWithTheirTexts) {
    EXPECT_THAT(error_of(inputs.path() / "missing.zip"),
                ::testing::StartsWith("ZIP-Datei konnte nicht geöffnet werden: "));
    // An existing file that is no ZIP gets a different text from one that cannot be opened.
    std::ofstream(inputs.path() / "junk.zip") << "not a zip archive at all";
    EXPECT_THAT(error_of(inputs.path() / "junk.zip"), ::testing::StartsWith("Ungültiges ZIP-Archiv: "));
    EXPECT_THAT(left_on_disk(), IsEmpty());
}

TEST_F(ZipExtractTest, ABaseFolderOfAnotherKindIsNotUsed) {
    fs::create_directories(work.path() / "elsewhere");
    // The base folder is a symbolic link to a real folder. The extraction must refuse it and not
    // follow it, so nothing may appear in the link's target.
    fs::create_directory_symlink(work.path() / "elsewhere", base());
    EXPECT_THAT(error_of(archive({{"a.gpx", "1"}})),
                ::testing::StartsWith("Entpack-Ordner konnte nicht erstellt werden: "));
    EXPECT_TRUE(fs::is_empty(work.path() / "elsewhere"));
}

TEST_F(ZipExtractTest, CallsAtTheSameTimeGetFoldersOfTheirOwn) {
    // The archive is written before the second thread starts, so both calls merely read it. Each
    // thread fills its own result, and the test reads them after the join.
    const fs::path path = archive({{"a.gpx", "1"}});
    ZipExtraction first, second;
    std::thread other([&] { second = extract_gpx_from_zip(path, base()); });
    first = extract_gpx_from_zip(path, base());
    other.join();
    EXPECT_NE(first.folder, second.folder);
}

// A hyphen or underscore must stand before "wpts", even with nothing in front of it, so
// "-wpts.gpx" counts and "wpts.gpx" does not. The ending must close the name, in any case.
TEST(ZipNames, WaypointFileNames) {
    const struct {
        const char* name;
        bool waypoints;
    } cases[] = {{"q-wpts.gpx", true}, {"Q_WPTS.GPX", true}, {"-wpts.gpx", true}, {"wpts.gpx", false},
                 {"q-wpts.gpx.bak", false}, {"qwpts.gpx", false}};
    for (const auto& c : cases) EXPECT_EQ(is_waypoints_gpx_name(c.name), c.waypoints) << c.name;
}

// Slashes are replaced here like other forbidden characters, so "f\g/h.gpx" becomes "f_g_h.gpx";
// cutting a path to its last part is not this function's work. The two bytes C2 85 are one control
// character in UTF-8 and give one underscore, while the "ü" stays. When only dots are given, the
// name becomes "download" with the passed extension.
TEST(ZipNames, SanitizedNames) {
    const struct {
        const char* name;
        const char* sanitized;
    } cases[] = {{" :x?.gpx ", "_x_.gpx"},        {"....gpx", "gpx"},          {".gpx", "gpx"},
                 {"a\"b*c<d>e|f\\g/h.gpx", "a_b_c_d_e_f_g_h.gpx"}, {"tab\there.gpx", "tab_here.gpx"},
                 {"x\xC2\x85y.gpx", "x_y.gpx"},   {"Müller.gpx", "Müller.gpx"}, {"...", "download.gpx"}};
    for (const auto& c : cases) EXPECT_EQ(sanitize_download_name(c.name, "gpx"), c.sanitized) << c.name;
}

}  // namespace
}  // namespace sorvane::gpx::test
