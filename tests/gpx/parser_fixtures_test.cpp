// Whole records from small files: GPX 1.0 and 1.1, the cache extension 1.0,
// 1.0.1 and 1.0.2 and the GSAK extension xmlv1/4, /5 and /6, as direct
// children of the wpt and inside <extensions>; encodings and refused files.
#include "gpx/gpx_parser.h"
#include "gpx_test_support.h"
#include "testkit/testkit.h"
#include "record_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sorvane::gpx {
namespace {

using test::fixture;

// Leaving out cacher hands the reader an empty optional, so in those tests a found state has to
// come from the file itself, not from matching a finder's name.
GpxReadResult read_fixture(const std::string& name, const std::optional<std::string>& cacher = std::nullopt) {
    return read_gpx_file(fixture(name), cacher);
}

// The record expected from gpx10_cache_1_0.gpx, shared by two tests. Fields not named here (found,
// found_date, favorite_points, attributes and so on) keep the defaults of GpxCache, so comparing
// whole records also checks that the reader leaves them untouched. A test that expects more
// changes its own copy, which is why this is a function returning a fresh value and not a shared
// object.
GpxCache marienplatz() {
    return GpxCache{
        .gc_code = "GC7FA4",
        .cache_id = "32676",
        .name = "Marienplatz Cache",
        .cache_type = "Traditional Cache",
        .container = "Regular",
        .difficulty = 1.5,
        .terrain = 2.0,
        .lat = 48.137154,
        .lon = 11.576124,
        .placed_by = "Tester & Co",
        .owner = "Tester",
        .owner_id = "4711",
        .placed_date = "2004-05-06",
        .country = "Germany",
        .state = "Bayern",
        .short_description = "Short text",
        .long_description = "<p>Long &amp; text</p>",
        .long_description_html = true,
        .encoded_hints = "Haqre gur orapu",
        .url = "http://www.geocaching.com/seek/cache_details.aspx?wp=GC7FA4",
        .gpx_desc = "Marienplatz by Tester, Traditional Cache (1.5/2)",
        .sym = "Geocache",
        .elevation = 519.5,
        .logs = {GpxLog{.log_id = "1001", .gc_code = "GC7FA4", .log_date = "2010-08-01T19:00:00Z",
                        .log_type = "Found it", .finder = "Finder One", .finder_id = "55", .text = "TFTC",
                        .log_lat = 48.1372, .log_lon = 11.5762},
                 GpxLog{.log_id = "1000", .gc_code = "GC7FA4", .log_date = "2010-07-01T00:00:00Z",
                        .log_type = "Didn't find it", .finder = "Finder Two", .finder_id = "56",
                        .text = "Ab pnpur urer", .encoded = true}},
    };
}

TEST(GpxVersions, Gpx10WithCacheExtension10) {
    const GpxReadResult result = read_fixture("gpx10_cache_1_0.gpx");
    // ASSERT_EQ leaves the test when the count is wrong, so caches[0] below is not read from an
    // empty vector.
    ASSERT_EQ(result.caches.size(), 1u);
    // Records are compared through their text form, with one "field: value" line per field, so
    // that a failure shows which field differs.
    EXPECT_EQ(record_text(result.caches[0]), record_text(marienplatz()));
    EXPECT_TRUE(result.waypoints.empty());
    EXPECT_EQ(result.skipped, 0u);
}

TEST(GpxVersions, TheCachersOwnFoundLogMakesTheCacheFound) {
    // The name is given in capitals with blanks around it, while the log in the file says "Finder
    // One": the match ignores case and surrounding blanks.
    const GpxReadResult result = read_fixture("gpx10_cache_1_0.gpx", std::string(" FINDER ONE "));
    ASSERT_EQ(result.caches.size(), 1u);
    // Only the three found fields may differ from the run without a cacher name. The found date is
    // the log's time moved to the offset -07:00: 19:00 UTC becomes 12:00 on the same day, while
    // the date in the log record stays in UTC. The log id "1001" is text in the log but a number
    // in found_log_id.
    GpxCache expected = marienplatz();
    expected.found = true;
    expected.found_date = "2010-08-01T12:00:00-07:00";
    expected.found_log_id = 1001;
    EXPECT_EQ(record_text(result.caches[0]), record_text(expected));
}

TEST(GpxVersions, Gpx10WithCacheExtension101AndGsak14AsDirectChildren) {
    // No cacher name is passed, so found rests on the file's own marks, such as the symbol
    // "Geocache Found". The found date then takes its time of day from log 3003: 10:30 UTC minus
    // seven hours is 03:30 on the same day. Log 3003 can serve here although its finder was not
    // asked for, because it is the single found log of the cache.
    const GpxReadResult result = read_fixture("gpx10_cache_1_0_1_gsak_1_4.gpx");
    ASSERT_EQ(result.caches.size(), 1u);
    const GpxCache expected{
        .gc_code = "GC1ABC",
        .cache_id = "2002",
        .name = "Frankfurt Multi",
        .cache_type = "Multi-cache",
        .container = "Small",
        .difficulty = 2.5,
        .terrain = 3.5,
        .favorite_points = 7,
        .lat = 50.1,
        .lon = 8.6,
        .placed_by = "Owner",
        .owner = "Real Owner",
        .placed_date = "2012-03-04",
        .available = false,
        .archived = true,
        .found = true,
        .url = "http://www.geocaching.com/seek/cache_details.aspx?guid=1",
        .gpx_desc = "Frankfurt by Owner",
        .sym = "Geocache Found",
        .found_date = "2013-05-06T03:30:00-07:00",  // the found-date element refined by the only found log
        .found_log_id = 3003,
        .attributes = {{1, true, "Dogs"}, {24, false, "Attribute #24"}},
        .logs = {GpxLog{.log_id = "3003", .gc_code = "GC1ABC", .log_date = "2013-05-06T10:30:00Z",
                        .log_type = "Found it", .finder = "Somebody", .finder_id = "77", .text = "Found"}},
    };
    EXPECT_EQ(record_text(result.caches[0]), record_text(expected));
    ASSERT_EQ(result.waypoints.size(), 1u);
    // The parent is not built from the code here: replacing the prefix S1 of S1ABC by GC would
    // give GCABC, but GC1ABC is expected.
    EXPECT_EQ(record_text(result.waypoints[0]),
              record_text(GpxWaypoint{.code = "S1ABC", .parent_gc_code = "GC1ABC", .prefix = "S1", .name = "Stage 1",
                                      .waypoint_type = "Stages of a Multicache", .lat = 50.2, .lon = 8.7}));
}

TEST(GpxVersions, Gpx11WithBothExtensionsInsideExtensions) {
    const GpxReadResult result = read_fixture("gpx11_cache_1_0_1_gsak_1_5.gpx");
    ASSERT_EQ(result.caches.size(), 1u);
    // The corrected flag is set while orig_lat and orig_lon stay absent: a file may say that
    // coordinates were corrected without giving the old ones, so code using this record must not
    // take the flag as a promise of original coordinates.
    const GpxCache expected{
        .gc_code = "GC1XCEW",
        .cache_id = "1358542",
        .name = "Schlossblick",
        .cache_type = "Unknown Cache",
        .container = "Micro",
        .difficulty = 2.0,
        .terrain = 2.0,
        .lat = 52.5,
        .lon = 13.4,
        .placed_by = "Risou",
        .owner = "Risou",
        .owner_id = "525524",
        .placed_date = "2009-08-17",
        .country = "Germany",
        .state = "Berlin",
        .url = "http://www.geocaching.com/seek/cache_details.aspx?guid=d71f",
        .gpx_desc = "Schlossblick by Risou (2/2)",
        .sym = "Geocache",
        .has_corrected_coords = true,
        .attributes = {{13, false, "Available at all times"}},
        .logs = {GpxLog{.log_id = "174466063", .gc_code = "GC1XCEW", .log_date = "2011-08-31T19:00:00Z",
                        .log_type = "Write note", .finder = "Someone", .finder_id = "1", .text = "Note"}},
    };
    EXPECT_EQ(record_text(result.caches[0]), record_text(expected));
}

TEST(GpxVersions, Gpx11WithCacheExtension102AndGsak16) {
    const GpxReadResult result = read_fixture("gpx11_cache_1_0_2_gsak_1_6.gpx");
    ASSERT_EQ(result.caches.size(), 1u);
    // The flag and the original position come together here. The original differs from lat and lon
    // only from the fifth decimal of the longitude on or thereabouts, so the text form has to
    // print enough digits to tell them apart. The record has no logs, and the HTML flag belongs to
    // the short description alone.
    const GpxCache expected{
        .gc_code = "GC250Q2",
        .cache_id = "1585592",
        .name = "Bopserbrünnele",
        .cache_type = "Unknown Cache",
        .container = "Small",
        .difficulty = 2.5,
        .terrain = 1.5,
        .favorite_points = 12,  // the first favourite-points element of the wpt, not GSAK's later one
        .lat = 48.76687,
        .lon = 9.18288,
        .placed_by = "Wanderprofi",
        .owner = "Wanderprofi",
        .owner_id = "99",
        .placed_date = "2010-03-14",
        .country = "Germany",
        .state = "Baden-Württemberg",
        .short_description = "<b>CDATA</b> text",
        .short_description_html = true,
        .url = "http://www.geocaching.com/seek/cache_details.aspx?guid=0177",
        .gpx_desc = "Bopserbrünnele by Wanderprofi",
        .sym = "Geocache",
        .has_corrected_coords = true,
        .orig_lat = 48.766867,
        .orig_lon = 9.183033,
        .personal_note = "Gc Note",
    };
    EXPECT_EQ(record_text(result.caches[0]), record_text(expected));
}

TEST(GpxNamespaces, LocalNamesCountAndPrefixedAttributesDoNot) {
    const GpxReadResult result = read_fixture("namespace_prefixes.gpx");
    ASSERT_EQ(result.caches.size(), 2u);
    // "Not chosen" in both records, and the type "Unknown" in the second, are the reader's
    // fallbacks. They show that values found only under a prefixed attribute were not picked up.
    EXPECT_EQ(record_text(result.caches[0]),
              record_text(GpxCache{.gc_code = "GCNS1", .cache_id = "11", .name = "Default namespace",
                                   .cache_type = "Traditional Cache", .container = "Not chosen", .lat = 1.5, .lon = 2.5}));
    EXPECT_EQ(record_text(result.caches[1]),
              record_text(GpxCache{.gc_code = "GCNS2", .cache_id = "13", .name = "Other prefix", .cache_type = "Unknown",
                                   .container = "Not chosen", .lat = 3.5, .lon = 4.5,
                                   .logs = {GpxLog{.log_id = "7", .gc_code = "GCNS2", .log_type = "Write note", .finder = "A"}}}));
}

TEST(GpxEncoding, LeadingByteOrderMarksAreRemoved) {
    // A byte-order mark left in front of the root element would be text outside of it, so the
    // reader has to strip more than one before parsing.
    const GpxReadResult result = read_fixture("two_boms.gpx");
    ASSERT_EQ(result.caches.size(), 1u);
    EXPECT_EQ(result.caches[0].gc_code, "GCBOM");
}

TEST(GpxEncoding, CharacterReferencesToNoCharacterAreReplaced) {
    const GpxReadResult result = read_fixture("character_references.gpx");
    ASSERT_EQ(result.caches.size(), 1u);
    EXPECT_EQ(result.caches[0].gc_code, "GCREF");  // &#160; and &#x2003; are white space
    // The three EF BF BD groups are U+FFFD, the replacement character, one for each reference that
    // names no character. F0 9F 98 80 is U+1F600, a valid character beyond U+FFFF, and has to
    // survive. The blank after \x80 is needed: a hex escape swallows every hex digit that follows,
    // and "emoji" starts with one.
    EXPECT_EQ(result.caches[0].name, "lone surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD and \xF0\x9F\x98\x80 emoji");
}

TEST(GpxRefused, FilesThatAreNotUtf8) {
    // The message contains the full path, which depends on where the tests run, so the expected
    // text is put together from the same path. The byte position belongs to the content of the
    // fixture: an edit before that place moves it.
    const std::string bad = fixture("bad_utf8.gpx").string();
    EXPECT_EQ(test::read_error_of_file(bad), "Datei '" + bad + "' konnte nicht gelesen werden: Die Datei ist nicht gültig UTF-8-kodiert (Byte 107).");
    // The bytes FE and FF cannot occur in UTF-8, so a UTF-16 mark would also fail the general
    // UTF-8 check. The reader must look for it first to give this more helpful reason.
    const std::string utf16 = fixture("utf16_bom.gpx").string();
    EXPECT_EQ(test::read_error_of_file(utf16),
              "Datei '" + utf16 + "' konnte nicht gelesen werden: Die Datei ist UTF-16- oder UTF-32-kodiert; gelesen wird nur UTF-8.");
}

TEST(GpxRefused, DocumentTypeDeclarations) {
    // Errors in the XML itself start with the format prefix and carry no path, unlike the errors
    // above about the file and its encoding.
    EXPECT_EQ(test::read_error_of_file(fixture("doctype_entities.gpx")),
              "Ungültiges GPX/XML-Format: Dokumenttyp-Deklarationen (DOCTYPE) werden nicht unterstützt.");
}

TEST(GpxRefused, TextThatIsNotXmlWithWhereTheReaderStopped) {
    // Positions are byte offsets counted from 0. Ten characters without markup stop the reader at
    // the last one, 9.
    EXPECT_EQ(test::read_error_of_text("plain text"), "Ungültiges GPX/XML-Format: kein Wurzelelement gefunden (Byte 9)");
    EXPECT_EQ(test::read_error_of_text(""), "Ungültiges GPX/XML-Format: kein Wurzelelement gefunden (Byte 0)");
    // The position counts the byte-order mark.
    EXPECT_EQ(test::read_error_of_text("\xEF\xBB\xBF<gpx><wpt></gpx>"), "Ungültiges GPX/XML-Format: End-Tag passt nicht zum Start-Tag (Byte 15)");
    // Offset 7 is the 1 where a quote should open the value: the tag with its blank takes 0 to 4,
    // a is 5 and the equals sign 6.
    EXPECT_EQ(test::read_error_of_text("<gpx a=1/>"), "Ungültiges GPX/XML-Format: fehlerhaftes Attribut (Byte 7)");
    // The tag takes bytes 0 to 4 and M is 5, so the stray byte FC is 6.
    EXPECT_EQ(test::read_error_of_text("<gpx>M\xFC</gpx>"), "Ungültiges GPX/XML-Format: Der Text ist nicht gültig UTF-8-kodiert (Byte 6).");
}

// The reasons are the system's own texts as Linux words them in English; another platform or
// language setting would word them differently. An empty fixture name stands for the fixture
// folder itself.
TEST(GpxRefused, MissingFilesAndFoldersWithTheSystemsReason) {
    const std::string missing = fixture("no-such-file.gpx").string();
    EXPECT_EQ(test::read_error_of_file(missing), "Datei '" + missing + "' konnte nicht gelesen werden: No such file or directory");
    const std::string folder = fixture("").string();
    EXPECT_EQ(test::read_error_of_file(folder), "Datei '" + folder + "' konnte nicht gelesen werden: Is a directory");
}

// Sparse files: no disk space used. A file read in pieces may be as large as
// the sanity cap; one the pieces cannot split (this one has no markup at all)
// is read whole, up to the smaller cap.
TEST(GpxRefused, FilesLargerThanTheCaps) {
    sorvane::testing::TempDir folder;
    // Both sizes are one byte over a cap, the smallest size that must be refused. The second lies
    // far below the first cap, so it gets past that check and reaches the one for files read
    // whole. The size needs 64 bits, as 16 GiB is 2^34.
    const struct {
        std::uint64_t size;
        const char* reason;
    } cases[] = {
        {kMaxGpxFileBytes + 1, "Die Datei ist größer als 16 GiB."},
        {kMaxWholeGpxFileBytes + 1, "Die Datei ist größer als 512 MiB und lässt sich nicht stückweise lesen; als "
                                    "Ganzes wird eine Datei nur bis 512 MiB gelesen."},
    };
    for (const auto& c : cases) {
        // The path is reused, and opening the stream for writing empties the file of the previous
        // turn. The stream is closed at the end of its block, before the file is resized.
        const std::filesystem::path path = folder / "large.gpx";
        { std::ofstream create(path); }
        std::filesystem::resize_file(path, c.size);
        EXPECT_EQ(test::read_error_of_file(path),
                  "Datei '" + path.string() + "' konnte nicht gelesen werden: " + c.reason);
    }
}

}  // namespace
}  // namespace sorvane::gpx
