/*
 * Checks what read_gsak_database makes of a file before anything is stored. The tests build a
 * database with GsakFile, read it back through the same path and compare the returned caches,
 * waypoints and skipped count. They cover refused files, the conversion of single fields, the
 * matching of side tables to their caches by code, and the rows that are dropped. The GsakFile
 * usually stays open during the read, which works because its inserts are committed one by one.
 */
#include "gsak_file.h"
#include "imports/gsak_reader.h"
#include "core/user_error.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace sorvane::imports::test {
namespace {

using gpx::GpxCache;
using sorvane::testing::TempDir;

// `path` is built from `dir`, so `dir` has to be declared first. The database file itself is left
// to each test.
class GsakReaderTest : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path path = dir / "sqlite.db3";

    // Returns the message of a UserError. Another exception type passes through and fails the
    // test, and a read that succeeds gives a marker that matches no expected message.
    std::string read_error() {
        try {
            read_gsak_database(path);
        } catch (const UserError& e) {
            return e.what();
        }
        return "<no error>";
    }
};

// Caches is the one table a file must have. Missing side tables and optional columns leave the
// matching fields empty instead of causing an error.
TEST_F(GsakReaderTest, OnlyTheCachesTableGivesBareCaches) {
    GsakShape bare;
    bare.optional_columns.clear();
    bare.cache_memo = bare.attributes = bare.logs = bare.log_memo = bare.waypoints = bare.way_memo = bare.corrected = false;
    GsakFile file(path, bare);
    file.cache({{"Code", "'GC1'"}});
    const GsakReadResult read = read_gsak_database(path);
    ASSERT_EQ(read.caches.size(), 1u);
    const GpxCache& c = read.caches[0];
    EXPECT_FALSE(c.long_description || c.short_description || c.encoded_hints || c.url || c.elevation || c.personal_note);
    EXPECT_TRUE(c.attributes.empty() && c.logs.empty());
    EXPECT_FALSE(c.has_corrected_coords);
    // An absent column gives no value, while a NULL in an existing column gives false (see the
    // field cases below). The import relies on this difference to keep or overwrite a stored flag.
    EXPECT_FALSE(c.user_flag.has_value()) << "without the column the stored flag stays";
    EXPECT_TRUE(read.waypoints.empty());
    EXPECT_EQ(read.skipped, 0u);
}

TEST_F(GsakReaderTest, FilesThatAreNoGsakDatabaseAreRefused) {
    const std::string no_caches = "Die ausgewählte Datei ist keine gültige GSAK-Datenbank (Tabelle 'Caches' fehlt).";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string expected;
    };
    // SQLite matches table names without regard to case, so a query on Caches would succeed on a
    // table called caches; the refusal must come from comparing the exact name. A file that is not
    // SQLite gets the same message as one without the table. A CacheMemo table lacking Hints makes
    // the query fail, whereas a missing GcNote is accepted, as the last test in this file shows.
    for (const Case& c : std::vector<Case>{
             {"missing", [] {}, "GSAK-Datei '" + path.string() + "' wurde nicht gefunden."},
             {"not SQLite", [&] { std::ofstream(path) << "kein SQLite, nur Text\n"; }, no_caches},
             {"lower-case table", [&] { GsakShape s; s.caches_table = "caches"; GsakFile f(path, s); }, no_caches},
             {"folder", [&] { std::filesystem::create_directory(path); },
              "GSAK-Datenbank '" + path.string() + "' konnte nicht geöffnet werden: Der Pfad ist keine gewöhnliche Datei."},
             {"memo without Hints",
              [&] { GsakShape s; s.memo_hints = false; GsakFile f(path, s); f.cache(); },
              "Fehler beim Lesen der GSAK-Tabelle 'Caches': no such column: m.Hints"},
         }) {
        SCOPED_TRACE(c.name);
        // Copes with a path that does not exist, as on the first pass, and with the folder that
        // one case creates.
        std::filesystem::remove_all(path);
        // The GsakFile lives inside the lambda, so its connection is closed before the file is
        // read.
        c.make();
        EXPECT_EQ(read_error(), c.expected);
    }
}

// One changed cache row and the check for it. `values` goes over the defaults of GsakFile::cache,
// so a case names just the columns it is about.
struct FieldCase {
    const char* name;
    Row values;
    std::function<void(const GpxCache&)> check;
};

// Many cases hinge on the storage class of the literal. FavPoints '7' is text and gives no count,
// Country 49 is an integer and gives no text, but Difficulty 2 is an integer and still reads as
// 2.0. Changing the quotes in a case therefore changes what it tests.
TEST_F(GsakReaderTest, FieldsFollowTheirRules) {
    // Type letters are case-sensitive: 'T' is translated, 't' stays as it is. Status letters are
    // not: 'X' and 'x' both archive, yet ' X' with a leading blank is ignored. Archived 1
    // outweighs Status 'A'. Dates are cut to ten characters, and '2021-5-3' is too short to count.
    // Elevation 0 needs a non-blank Resolution to be believed, since it may just mean unset;
    // 9000.5 and -501 are out of range even with one.
    const std::vector<FieldCase> cases{
        {"type letter T", {{"CacheType", "'T'"}}, [](auto& c) { EXPECT_EQ(c.cache_type, "Traditional Cache"); }},
        {"type letter t stays", {{"CacheType", "'t'"}}, [](auto& c) { EXPECT_EQ(c.cache_type, "t"); }},
        {"type letter K stays", {{"CacheType", "'K'"}}, [](auto& c) { EXPECT_EQ(c.cache_type, "K"); }},
        {"type text stays", {{"CacheType", "' Mystery '"}}, [](auto& c) { EXPECT_EQ(c.cache_type, "Mystery"); }},
        {"type blank", {{"CacheType", "'  '"}}, [](auto& c) { EXPECT_EQ(c.cache_type, "Unknown"); }},
        {"status X", {{"Status", "'X'"}}, [](auto& c) { EXPECT_TRUE(c.archived && !c.available); }},
        {"status x", {{"Status", "'x'"}}, [](auto& c) { EXPECT_TRUE(c.archived && !c.available); }},
        {"status T", {{"Status", "'T'"}}, [](auto& c) { EXPECT_TRUE(!c.archived && !c.available); }},
        {"status ' X' ignored", {{"Status", "' X'"}}, [](auto& c) { EXPECT_TRUE(!c.archived && c.available); }},
        {"Archived wins", {{"Archived", "1"}, {"Status", "'A'"}}, [](auto& c) { EXPECT_TRUE(c.archived && !c.available); }},
        {"TempDisabled", {{"TempDisabled", "1"}}, [](auto& c) { EXPECT_TRUE(!c.archived && !c.available); }},
        {"found date with time", {{"FoundByMeDate", "'2021-05-03 14:00'"}},
         [](auto& c) { EXPECT_EQ(c.found_date, "2021-05-03"); }},
        {"found date zero", {{"FoundByMeDate", "'0000-00-00'"}}, [](auto& c) { EXPECT_FALSE(c.found_date); }},
        {"found date short", {{"FoundByMeDate", "'2021-5-3'"}}, [](auto& c) { EXPECT_FALSE(c.found_date); }},
        {"elevation 0 unresolved", {{"Elevation", "0"}, {"Resolution", "''"}}, [](auto& c) { EXPECT_FALSE(c.elevation); }},
        {"elevation 0 resolved", {{"Elevation", "0"}, {"Resolution", "'SRTM'"}}, [](auto& c) { EXPECT_EQ(c.elevation, 0.0); }},
        {"elevation real", {{"Elevation", "312.5"}}, [](auto& c) { EXPECT_EQ(c.elevation, 312.5); }},
        {"elevation too high", {{"Elevation", "9000.5"}, {"Resolution", "'x'"}}, [](auto& c) { EXPECT_FALSE(c.elevation); }},
        {"elevation too low", {{"Elevation", "-501"}, {"Resolution", "'x'"}}, [](auto& c) { EXPECT_FALSE(c.elevation); }},
        {"difficulty 0", {{"Difficulty", "0"}}, [](auto& c) { EXPECT_FALSE(c.difficulty); }},
        {"difficulty NULL", {{"Difficulty", "NULL"}}, [](auto& c) { EXPECT_FALSE(c.difficulty); }},
        {"difficulty integer", {{"Difficulty", "2"}}, [](auto& c) { EXPECT_EQ(c.difficulty, 2.0); }},
        {"fav 0", {{"FavPoints", "0"}}, [](auto& c) { EXPECT_EQ(c.favorite_points, 0); }},
        {"fav -1", {{"FavPoints", "-1"}}, [](auto& c) { EXPECT_FALSE(c.favorite_points); }},
        {"fav as text", {{"FavPoints", "'7'"}}, [](auto& c) { EXPECT_FALSE(c.favorite_points); }},
        {"name empty", {{"Name", "'  '"}}, [](auto& c) { EXPECT_EQ(c.name, "GC1"); }},
        {"container empty", {{"Container", "''"}}, [](auto& c) { EXPECT_EQ(c.container, "Not chosen"); }},
        {"owner from PlacedBy", {{"PlacedBy", "' Anna '"}}, [](auto& c) { EXPECT_EQ(c.owner, "Anna"); }},
        {"owner name first", {{"PlacedBy", "'Anna'"}, {"OwnerName", "'Bert'"}}, [](auto& c) { EXPECT_EQ(c.owner, "Bert"); }},
        {"placed date cut", {{"PlacedDate", "'2019-04-01T00:00:00'"}}, [](auto& c) { EXPECT_EQ(c.placed_date, "2019-04-01"); }},
        {"user flag 1", {{"UserFlag", "1"}}, [](auto& c) { EXPECT_EQ(c.user_flag, true); }},
        {"user flag NULL in the column", {{"UserFlag", "NULL"}}, [](auto& c) { EXPECT_EQ(c.user_flag, false); }},
        {"corrected flag", {{"HasCorrected", "1"}, {"LatOriginal", "'50.0'"}, {"LonOriginal", "'8.0'"}},
         [](auto& c) { EXPECT_TRUE(c.has_corrected_coords && c.orig_lat == 50.0 && c.orig_lon == 8.0); }},
        {"no correction, originals ignored", {{"HasCorrected", "0"}, {"LatOriginal", "'50.0'"}},
         [](auto& c) { EXPECT_TRUE(!c.has_corrected_coords && !c.orig_lat && !c.orig_lon); }},
        {"text column holding an integer", {{"Country", "49"}}, [](auto& c) { EXPECT_FALSE(c.country); }},
        {"code with blanks and case", {{"Code", "' gc12ab '"}}, [](auto& c) { EXPECT_EQ(c.gc_code, "GC12AB"); }},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The constructor creates its tables anew, so the file of the previous case has to go.
        std::filesystem::remove(path);
        GsakFile file(path);
        file.cache(c.values);
        const GsakReadResult read = read_gsak_database(path);
        // Stops the test here if the size is wrong, because the next line would otherwise index an
        // empty vector.
        ASSERT_EQ(read.caches.size(), 1u);
        c.check(read.caches[0]);
    }
}

// Four of the five rows are unusable: a blank code, a blank latitude, a latitude that is no
// number, and one stored as a real where text is required. Each adds one to the skipped count.
TEST_F(GsakReaderTest, RowsWithoutCodeOrPositionAreSkippedAndCounted) {
    GsakFile file(path);
    file.cache({{"Code", "'  '"}});
    file.cache({{"Code", "'GC2'"}, {"Latitude", "''"}});
    file.cache({{"Code", "'GC3'"}, {"Latitude", "'abc'"}});
    file.cache({{"Code", "'GC4'"}, {"Latitude", "50.1"}});  // a real, not text
    file.cache({{"Code", "'GC5'"}});
    const GsakReadResult read = read_gsak_database(path);
    ASSERT_EQ(read.caches.size(), 1u);
    EXPECT_EQ(read.caches[0].gc_code, "GC5");
    EXPECT_EQ(read.skipped, 4u);
}

// Every lookup key is trimmed and upper-cased like the cache code, so neither
// letter case nor blanks orphan a cache's attributes, logs, correction or waypoints.
TEST_F(GsakReaderTest, LookupsFindTheirCacheWhateverCaseAndBlanks) {
    GsakFile file(path);
    file.cache({{"Code", "' gc12ab '"}});
    file.insert("Attributes", {{"aCode", "'gc12ab '"}, {"aId", "1"}, {"aInc", "1"}});
    file.insert("Logs", {{"lParent", "' GC12ab'"}, {"lLogId", "77"}, {"lType", "'Found it'"}, {"lBy", "'Anna'"},
                         {"lDate", "'2020-01-02'"}, {"lTime", "'13:45'"}});
    // This row alone marks the cache as corrected, as HasCorrected is left NULL. Its longitude is
    // NULL too, and the cache row has no LonOriginal, so orig_lon stays empty while orig_lat
    // becomes 50.5.
    file.insert("Corrected", {{"kCode", "'Gc12Ab'"}, {"kBeforeLat", "'50.5'"}, {"kBeforeLon", "NULL"}});
    file.insert("Waypoints", {{"cParent", "'gc12ab'"}, {"cCode", "' pk12ab '"}, {"cPrefix", "'PK'"}, {"cName", "''"},
                              {"cType", "''"}, {"cLat", "'50.2'"}, {"cLon", "'8.3'"}});
    const GsakReadResult read = read_gsak_database(path);
    ASSERT_EQ(read.caches.size(), 1u);
    const GpxCache& c = read.caches[0];
    ASSERT_EQ(c.attributes.size(), 1u);
    ASSERT_EQ(c.logs.size(), 1u);
    EXPECT_EQ(c.logs[0].gc_code, "GC12AB");
    // Date and time are joined with a T; a blank time leaves the bare date, as a later test shows.
    EXPECT_EQ(c.logs[0].log_date, "2020-01-02T13:45");
    EXPECT_TRUE(c.has_corrected_coords);
    EXPECT_EQ(c.orig_lat, 50.5);
    EXPECT_FALSE(c.orig_lon) << "no LonOriginal to fall back on";
    ASSERT_EQ(read.waypoints.size(), 1u);
    // The parent code is upper-cased so that it matches its cache, while the waypoint's own code
    // is merely trimmed. Its blank name falls back on that code and its blank type on "Waypoint".
    EXPECT_EQ(read.waypoints[0].parent_gc_code, "GC12AB");
    EXPECT_EQ(read.waypoints[0].code, "pk12ab") << "the waypoint keeps its own code's case";
    EXPECT_EQ(read.waypoints[0].name, "pk12ab");
    EXPECT_EQ(read.waypoints[0].waypoint_type, "Waypoint");
}

// The tables are read at once on connections of their own; each cache still
// takes the entries of its code, and a correction falls back on the row's own
// original coordinates only where it has none.
TEST_F(GsakReaderTest, ManyCachesTakeTheirOwnEntriesInRowOrder) {
    GsakFile file(path);
    // Different remainders of i steer the flag (2), the correction row (3) and the number of
    // attributes (4), so neighbouring caches differ and an entry given to the wrong cache shows
    // up. Cache 5 has the flag, one attribute and no Corrected row; cache 6 has no flag, two
    // attributes and a Corrected row.
    constexpr int kCaches = 300;
    for (int i = 0; i < kCaches; ++i) {
        const std::string code = "'GC" + std::to_string(i) + "'";
        file.cache({{"Code", code}, {"HasCorrected", i % 2 ? "1" : "0"}, {"LatOriginal", "'49.5'"},
                    {"LonOriginal", "'7.5'"}});
        for (int a = 0; a < i % 4; ++a)
            file.insert("Attributes", {{"aCode", code}, {"aId", std::to_string(a + 1)}, {"aInc", "1"}});
        file.insert("Logs", {{"lParent", code}, {"lLogId", std::to_string(1000 + i)}});
        if (i % 3 == 0) file.insert("Corrected", {{"kCode", code}, {"kBeforeLat", "'50.5'"}, {"kBeforeLon", "NULL"}});
    }
    const GsakReadResult read = read_gsak_database(path);
    ASSERT_EQ(read.caches.size(), static_cast<std::size_t>(kCaches));
    for (int i = 0; i < kCaches; ++i) {
        SCOPED_TRACE(i);
        const GpxCache& c = read.caches[static_cast<std::size_t>(i)];
        // Results must come back in the order the rows were inserted, since index i is compared
        // with code GC plus i.
        EXPECT_EQ(c.gc_code, "GC" + std::to_string(i));
        EXPECT_EQ(c.attributes.size(), static_cast<std::size_t>(i % 4));
        ASSERT_EQ(c.logs.size(), 1u);
        EXPECT_EQ(c.logs[0].log_id, std::to_string(1000 + i));
        const bool corrected_row = i % 3 == 0;
        // Either source is enough: cache 6 counts through its Corrected row, cache 5 through
        // HasCorrected, and cache 4 has neither.
        EXPECT_EQ(c.has_corrected_coords, corrected_row || i % 2 == 1);
        // The Corrected row wins where it has a value, so the latitude is 50.5 and not 49.5. Its
        // NULL longitude is filled from LonOriginal, 7.5, even where HasCorrected is 0, as in
        // cache 0.
        if (corrected_row) {
            EXPECT_EQ(c.orig_lat, 50.5);
            EXPECT_EQ(c.orig_lon, 7.5);
        } else if (i % 2 == 1) {
            EXPECT_EQ(c.orig_lat, 49.5);
        } else {
            // LatOriginal is filled in for this cache too, but without a correction it must not be
            // passed on.
            EXPECT_FALSE(c.orig_lat);
        }
    }
}

// Both rows are returned, but the first one takes the attributes, logs and correction of the code
// and the second finds nothing left. Otherwise the same log would be delivered twice.
TEST_F(GsakReaderTest, ACodeTwiceFindsTheLookupsOnlyOnce) {
    GsakFile file(path);
    file.cache({{"Code", "'GC1'"}, {"Name", "'Erster'"}});
    file.cache({{"Code", "'GC1'"}, {"Name", "'Zweiter'"}});
    file.insert("Attributes", {{"aCode", "'GC1'"}, {"aId", "1"}, {"aInc", "1"}});
    file.insert("Logs", {{"lParent", "'GC1'"}, {"lLogId", "5"}});
    // Both coordinates are NULL here; the mere presence of the row marks the cache as corrected.
    file.insert("Corrected", {{"kCode", "'GC1'"}});
    const GsakReadResult read = read_gsak_database(path);
    ASSERT_EQ(read.caches.size(), 2u);
    EXPECT_EQ(read.caches[0].attributes.size(), 1u);
    EXPECT_EQ(read.caches[0].logs.size(), 1u);
    EXPECT_TRUE(read.caches[0].has_corrected_coords);
    EXPECT_TRUE(read.caches[1].attributes.empty() && read.caches[1].logs.empty());
    EXPECT_FALSE(read.caches[1].has_corrected_coords);
}

TEST_F(GsakReaderTest, LogsAttributesAndWaypointsFollowTheirRules) {
    GsakFile file(path);
    file.cache();
    // An integer owner id becomes the text "12345", and the unusable longitude is dropped without
    // losing the latitude or the log.
    file.insert("Logs", {{"lParent", "'GC1'"}, {"lLogId", "1"}, {"lDate", "'2020-01-02'"}, {"lTime", "''"},
                         {"lownerid", "12345"}, {"lLat", "'50.1'"}, {"lLon", "'x'"}, {"lEncoded", "1"}});
    file.insert("LogMemo", {{"lParent", "'GC1'"}, {"lLogId", "1"}, {"lText", "'TFTC'"}});
    // Owner id 0 means none. The blank type and finder get the defaults "Write note" and
    // "Unknown", and with no LogMemo row the text is empty rather than missing.
    file.insert("Logs", {{"lParent", "'GC1'"}, {"lLogId", "2"}, {"lownerid", "0"}, {"lType", "' '"}, {"lBy", "''"}});
    file.insert("Logs", {{"lParent", "'GC1'"}, {"lLogId", "3"}, {"lownerid", "' abc '"}});
    file.insert("Logs", {{"lParent", "'GC1'"}, {"lLogId", "NULL"}});  // log id "0": dropped
    file.insert("Logs", {{"lParent", "''"}, {"lLogId", "4"}});        // no parent: dropped
    // Ids 16 and 999 have no known name and get "Attribute #" plus the id, while 72 and 56 are
    // translated. The checks below rely on this insertion order. An aInc of 0 is a real value,
    // "not included", unlike the NULL in the next row.
    for (const char* id : {"16", "999", "72", "56"}) file.insert("Attributes", {{"aCode", "'GC1'"}, {"aId", id}, {"aInc", "0"}});
    file.insert("Attributes", {{"aCode", "'GC1'"}, {"aId", "1"}, {"aInc", "NULL"}});  // dropped
    file.insert("Waypoints", {{"cParent", "'GC1'"}, {"cCode", "'PK1'"}, {"cLat", "'x'"}, {"cLon", "'8'"}});  // dropped
    file.insert("Waypoints", {{"cParent", "' '"}, {"cCode", "'PK2'"}, {"cLat", "'50'"}, {"cLon", "'8'"}});  // dropped
    file.insert("Waypoints", {{"cParent", "'GC1'"}, {"cCode", "'PK3'"}, {"cName", "' Parken '"}, {"cType", "'Parking Area'"},
                              {"cLat", "'50'"}, {"cLon", "'8'"}});
    // Found through parent and waypoint code. The comment is trimmed, and a URL made of blanks
    // counts as none.
    file.insert("WayMemo", {{"cParent", "'GC1'"}, {"cCode", "'PK3'"}, {"cComment", "' hier '"}, {"cUrl", "'  '"}});

    const GsakReadResult read = read_gsak_database(path);
    ASSERT_EQ(read.caches.size(), 1u);
    const GpxCache& c = read.caches[0];
    // Five logs went in; the one with a NULL id and the one without a parent are gone.
    ASSERT_EQ(c.logs.size(), 3u);
    EXPECT_EQ(c.logs[0].log_date, "2020-01-02");
    EXPECT_EQ(c.logs[0].finder_id, "12345");
    EXPECT_EQ(c.logs[0].text, "TFTC");
    EXPECT_EQ(c.logs[0].log_lat, 50.1);
    EXPECT_FALSE(c.logs[0].log_lon);
    EXPECT_TRUE(c.logs[0].encoded);
    EXPECT_FALSE(c.logs[1].finder_id);
    EXPECT_EQ(c.logs[1].log_type, "Write note");
    EXPECT_EQ(c.logs[1].finder, "Unknown");
    EXPECT_EQ(c.logs[1].text, "");
    EXPECT_EQ(c.logs[2].finder_id, "abc");
    ASSERT_EQ(c.attributes.size(), 4u);
    EXPECT_EQ(c.attributes[0].name, "Attribute #16");
    EXPECT_EQ(c.attributes[1].name, "Attribute #999");
    EXPECT_EQ(c.attributes[2].name, "Geocaching.com solution checker");
    EXPECT_EQ(c.attributes[3].name, "Medium hike (1 km\u201310 km)");
    EXPECT_FALSE(c.attributes[0].inc);
    ASSERT_EQ(read.waypoints.size(), 1u);
    EXPECT_EQ(read.waypoints[0].name, "Parken");
    EXPECT_EQ(read.waypoints[0].comment, "hier");
    EXPECT_FALSE(read.waypoints[0].url);
}

TEST_F(GsakReaderTest, MemoWithoutGcNoteAndNoteFromGcNote) {
    for (const bool gc_note : {false, true}) {
        SCOPED_TRACE(gc_note);
        std::filesystem::remove(path);
        GsakShape shape;
        shape.memo_gc_note = gc_note;
        GsakFile file(path, shape);
        file.cache();
        Row memo{{"Code", "'GC1'"}, {"LongDescription", "' <p>Lang</p> '"}, {"Hints", "'Baum'"}, {"Url", "'u'"}};
        // Added only when the table has the column, because insert() names each key of the row in
        // its SQL.
        if (gc_note) memo["GcNote"] = "' Notiz '";
        file.memo(memo);
        const GsakReadResult read = read_gsak_database(path);
        ASSERT_EQ(read.caches.size(), 1u);
        EXPECT_EQ(read.caches[0].long_description, "<p>Lang</p>");
        // The hint arrives as the plain text the file holds; the reader does not encode it,
        // whatever the field's name suggests.
        EXPECT_EQ(read.caches[0].encoded_hints, "Baum");
        EXPECT_EQ(read.caches[0].personal_note, gc_note ? std::optional<std::string>("Notiz") : std::nullopt);
    }
}

}  // namespace
}  // namespace sorvane::imports::test
