// The column rules of the shared cache upsert, and how logs, attributes and
// codes of other letter case merge.
#include "db/caches/upsert/cache_upsert.h"
#include "import_fixture.h"
#include "core/user_error.h"

#include <gmock/gmock.h>

#include <fmt/format.h>

#include <functional>
#include <optional>

namespace sorvane::gpx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// What an import of a full listing gives for GC1.
GpxCache listing(const std::string& code = "GC1") {
    // Favourite points, user data, user flag, note, elevation, logs and attributes are left unset
    // on purpose: the tests use this record as the import that says nothing about them.
    GpxCache c;
    c.gc_code = code;
    c.cache_id = "4711";
    c.name = "Listing";
    c.cache_type = "Traditional Cache";
    c.container = "Small";
    c.difficulty = 2.0;
    c.terrain = 3.0;
    c.lat = 50.5;
    c.lon = 8.5;
    c.placed_by = "Owner";
    c.owner = "Owner";
    c.owner_id = "7";
    c.country = "Germany";
    c.short_description = "short";
    c.long_description = "long";
    c.encoded_hints = "hint";
    c.url = "https://listing";
    c.sym = "Geocache";
    return c;
}

class CacheUpsertTest : public ImportTest {
protected:
    // The connection is fetched and used within one expression, so what lock() returns lives until
    // the write has finished.
    CacheWriteResult write(const std::vector<GpxCache>& caches) {
        return write_imported_caches(t.app().state().lock()->connection.get(), caches);
    }
};

// One row of the merge table: the state of the stored cache, what the second import changes, and
// the one column to look at afterwards.
struct ColumnCase {
    const char* what;
    const char* stored;  // SQL assignments applied to the stored GC1 after the first import; "" for none
    std::function<void(GpxCache&)> change;  // the record of the second import
    const char* column;
    // The quoted form tells NULL from text and an integer from a real, so 17 and 17.0 would not
    // match.
    const char* expected;  // quote() of the column afterwards
};

// Runs two imports of GC1 per case, with an optional edit of the stored row between them, and
// compares a single column.
TEST_F(CacheUpsertTest, EachColumnFollowsItsMergeRule) {
    // Starts from an empty GpxCache so that nothing of the listing remains, then fills in
    // placeholder name, type and container. The cases expect those not to overwrite real listing
    // data, while the position, 50.7 against the listing's 50.5, does move.
    const auto bare = [](GpxCache& c) {
        c = GpxCache{};
        c.has_cache_data = false;
        c.gc_code = "GC1";
        c.name = "GC1";
        c.cache_type = "Waypoint";
        c.container = "Unknown";
        c.lat = 50.7;
        c.lon = 8.7;
    };
    // The cases fall into groups. An absent cache id or owner clears the column, whereas absent
    // favourite points, user data, flag or note keep what is stored; a given 0 or false still
    // counts as a value and is written. Found and corrected are never taken back by a record that
    // lacks them. An elevation of 9000.5 is out of range and leaves the stored 100, shown as 100.0
    // because the column holds a real, while -500 is accepted.
    const ColumnCase cases[] = {
        {"a new name replaces", "", [](GpxCache& c) { c.name = "Renamed"; }, "name", "'Renamed'"},
        {"an absent cache id replaces", "", [](GpxCache& c) { c.cache_id.reset(); }, "cache_id", "NULL"},
        {"an absent owner replaces", "", [](GpxCache& c) { c.owner.reset(); }, "owner", "NULL"},
        {"absent favourite points keep", "favorite_points = 17", [](GpxCache&) {}, "favorite_points", "17"},
        {"zero favourite points write", "favorite_points = 17", [](GpxCache& c) { c.favorite_points = 0; },
         "favorite_points", "0"},
        {"absent user data keeps", "user_data_1 = 'mine'", [](GpxCache&) {}, "user_data_1", "'mine'"},
        {"given user data replaces", "user_data_2 = 'mine'", [](GpxCache& c) { c.user_data_2 = "new"; }, "user_data_2",
         "'new'"},
        {"an absent user flag keeps", "user_flag = 1", [](GpxCache&) {}, "user_flag", "1"},
        {"a false user flag clears", "user_flag = 1", [](GpxCache& c) { c.user_flag = false; }, "user_flag", "0"},
        {"a blank note keeps", "personal_note = 'mine'", [](GpxCache& c) { c.personal_note = "   "; }, "personal_note",
         "'mine'"},
        {"an absent note keeps", "personal_note = 'mine'", [](GpxCache&) {}, "personal_note", "'mine'"},
        {"a note is trimmed", "personal_note = 'mine'", [](GpxCache& c) { c.personal_note = "  word "; },
         "personal_note", "'word'"},
        {"the corrected flag stays", "has_corrected_coords = 1", [](GpxCache&) {}, "has_corrected_coords", "1"},
        {"found stays found", "found = 1, found_date = '2020-01-02'", [](GpxCache&) {}, "found", "1"},
        {"the found date stays", "found = 1, found_date = '2020-01-02'", [](GpxCache&) {}, "found_date",
         "'2020-01-02'"},
        {"found is taken", "", [](GpxCache& c) { c.found = true; }, "found", "1"},
        {"the status replaces", "", [](GpxCache& c) { c.archived = true; }, "archived", "1"},
        {"an elevation out of range keeps the stored", "elevation = 100",
         [](GpxCache& c) { c.elevation = 9000.5; }, "elevation", "100.0"},
        {"an elevation in range replaces", "elevation = 100", [](GpxCache& c) { c.elevation = -500; }, "elevation",
         "-500.0"},
        {"posted coordinates replace posted ones", "", [](GpxCache& c) { c.lat = 51.0; }, "lat", "51.0"},
        {"corrected coordinates stay against posted ones", "has_corrected_coords = 1, lat = 49.0, orig_lat = NULL",
         [](GpxCache& c) { c.lat = 51.0; }, "lat", "49.0"},
        {"the posted coordinates refresh the originals", "has_corrected_coords = 1, lat = 49.0, orig_lat = 48.0",
         [](GpxCache& c) { c.lat = 51.0; }, "orig_lat", "51.0"},
        {"corrected coordinates of the record replace", "has_corrected_coords = 1, lat = 49.0",
         [](GpxCache& c) { c.has_corrected_coords = true, c.lat = 52.0; }, "lat", "52.0"},
        {"original coordinates of the record are taken", "has_corrected_coords = 1, orig_lat = 48.0",
         [](GpxCache& c) { c.has_corrected_coords = true, c.orig_lat = 47.0; }, "orig_lat", "47.0"},
        {"a bare waypoint keeps the type", "", bare, "cache_type", "'Traditional Cache'"},
        {"a bare waypoint keeps the container", "", bare, "container", "'Small'"},
        {"a bare waypoint keeps the name", "", bare, "name", "'Listing'"},
        {"a bare waypoint keeps the ratings", "", bare, "difficulty", "2.0"},
        {"a bare waypoint keeps the owner", "", bare, "owner", "'Owner'"},
        {"a bare waypoint keeps the description", "", bare, "long_description", "'long'"},
        {"a bare waypoint keeps the hint", "", bare, "encoded_hints", "'hint'"},
        {"a bare waypoint keeps the listing address", "", bare, "url", "'https://listing'"},
        {"a bare waypoint keeps the archived status", "archived = 1", bare, "archived", "1"},
        {"a bare waypoint moves the position", "", bare, "lat", "50.7"},
    };
    // For corrected coordinates, take a stored lat of 49.0 with orig_lat 48.0 and a plain record
    // with 51.0: lat stays 49.0 and orig_lat becomes 51.0. Only a record that is itself marked as
    // corrected, such as the one with 52.0, moves lat.
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a newly inserted row, as found and corrected flags survive an import and
        // would leak into the next case.
        exec("DELETE FROM caches");
        write({listing()});
        // An empty string means no edit; the check keeps an UPDATE without assignments from being
        // run.
        if (*c.stored) exec(std::string("UPDATE caches SET ") + c.stored + " WHERE gc_code = 'GC1'");
        // Built anew for every case, so a change made by one case doesn't reach the next.
        GpxCache record = listing();
        c.change(record);
        const CacheWriteResult result = write({record});
        // Makes sure the second write met the stored row; a fresh insert would test other rules.
        EXPECT_EQ(result.counts.updated, 1u);
        EXPECT_EQ(cache_column("GC1", c.column), c.expected);
    }
}

TEST_F(CacheUpsertTest, ANewCacheTakesTheInsertValues) {
    GpxCache record = listing();
    // Out of range as in the merge cases, but a new row has no stored value to fall back on, so
    // NULL is expected.
    record.elevation = 9000.5;
    record.personal_note = " note ";
    const CacheWriteResult result = write({record});
    EXPECT_EQ(result.counts.imported, 1u);
    // The record gives no flag, and a new row stores that as 0 rather than NULL.
    EXPECT_EQ(cache_column("GC1", "user_flag"), "0");
    EXPECT_EQ(cache_column("GC1", "elevation"), "NULL");
    EXPECT_EQ(cache_column("GC1", "personal_note"), "'note'");
    // The write itself only queues the description for the search index.
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_pending"), 1);
}

// A new cache is written by its own insert, a stored one by the upsert: both
// store the note and the import time alike.
TEST_F(CacheUpsertTest, NewAndStoredCachesStoreNoteAndImportTimeAlike) {
    // Blank means more than ASCII here: no-break, em and ideographic spaces are trimmed too, and a
    // note with nothing else in it becomes NULL. White space between words is kept.
    const struct {
        const char* what;
        std::optional<std::string> note;
        const char* expected;  // quote() of personal_note
    } cases[] = {
        {"no note", std::nullopt, "NULL"},
        {"an empty note", "", "NULL"},
        {"only blanks", " \t\n ", "NULL"},
        {"only other white space", "\u00A0\u2003\u3000", "NULL"},
        {"blanks around", "  word  ", "'word'"},
        {"other white space around", "\u2003 two words\u00A0", "'two words'"},
        {"blanks inside stay", "a  b", "'a  b'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first pass finds an empty table and goes through the insert, the second stores the
        // listing first and goes through the update.
        for (const bool stored : {false, true}) {
            exec("DELETE FROM caches");
            if (stored) write({listing()});
            // Read from SQLite's own clock, so both ends of the time range and imported_at share
            // one format. The result is already a quoted literal and can be joined into the query
            // below.
            const std::string before = quoted("(SELECT datetime('now') AS t)", "t");
            GpxCache record = listing();
            record.personal_note = c.note;
            const CacheWriteResult result = write({record});
            EXPECT_EQ(result.counts.imported, stored ? 0u : 1u);
            EXPECT_EQ(cache_column("GC1", "personal_note"), c.expected);
            // The pattern pins the form with fixed digits, in which comparing as text is comparing
            // by time. Both bounds are inclusive because the clock counts whole seconds and all of
            // this may happen within one.
            EXPECT_EQ(count("SELECT COUNT(*) FROM caches WHERE imported_at GLOB "
                            "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' AND imported_at >= " +
                            before + " AND imported_at <= datetime('now')"),
                      1);
        }
    }
}

TEST_F(CacheUpsertTest, CodesAreStoredInUpperCaseAndMergeWhateverTheirCase) {
    // The blanks are part of the test: the code is trimmed as well as turned to upper case, and
    // the log has to end up under the same spelling as its cache.
    GpxCache lower = listing(" gc1abc ");
    lower.logs.push_back({.log_id = "L1", .gc_code = "gc1abc", .log_type = "Found it", .finder = "x"});
    write({lower});
    const CacheWriteResult again = write({listing("GC1ABC")});
    EXPECT_EQ(again.counts.updated, 1u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM caches"), 1);
    // Names no row, which works because the count above has shown there is just one.
    EXPECT_EQ(quoted("caches", "gc_code"), "'GC1ABC'");
    EXPECT_EQ(quoted("cache_logs", "gc_code"), "'GC1ABC'");
}

TEST_F(CacheUpsertTest, AStoredCodeInAnotherLetterCaseIsTakenOverInUpperCase) {
    // Written by plain SQL, since the writer would have stored the code in upper case. The log,
    // attribute and waypoint below refer to the same lower-case code and have to follow when the
    // cache is renamed.
    exec("INSERT INTO caches (gc_code, name, lat, lon, user_flag) VALUES ('gc7', 'old', 1, 2, 1)");
    exec("INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, text) VALUES ('X', 'gc7', '', 't', 'f', '')");
    exec("INSERT INTO cache_attributes (gc_code, attribute_id, inc, name) VALUES ('gc7', 1, 1, 'a')");
    exec("INSERT INTO waypoints (code, parent_gc_code, name, lat, lon) VALUES ('P17', 'gc7', 'p', 1, 2)");
    const CacheWriteResult result = write({listing("GC7")});
    EXPECT_EQ(result.counts.updated, 1u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM caches"), 1);
    // The flag was set only on the old row, so finding it here shows that the row was updated and
    // not replaced by a new one.
    EXPECT_EQ(cache_column("GC7", "user_flag"), "1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_logs WHERE gc_code = 'GC7'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_attributes WHERE gc_code = 'GC7'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM waypoints WHERE parent_gc_code = 'GC7'"), 1);
}

TEST_F(CacheUpsertTest, AttributesAreReplacedOnlyByARecordThatHasSome) {
    GpxCache record = listing();
    record.attributes = {{1, true, "one"}, {2, false, "two"}};
    write({record});
    // A record without attributes says nothing about them, so the two stored ones stay.
    write({listing()});
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_attributes WHERE gc_code = 'GC1'"), 2);
    // Id 3 appears twice. The stored 1 and 2 go, the later entry wins over the earlier, and one
    // row remains.
    record.attributes = {{3, true, "three"}, {3, false, "three again"}};
    write({record});
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_attributes WHERE gc_code = 'GC1'"), 1);
    EXPECT_EQ(quoted("cache_attributes", "name"), "'three again'");
}

TEST_F(CacheUpsertTest, LogsAreCountedAndStoredLogsStay) {
    GpxCache record = listing();
    // The logs carry no code of their own; they are stored under the cache that holds them.
    record.logs = {{.log_id = "A", .log_type = "Found it", .finder = "x"},
                   {.log_id = "B", .log_type = "Write note", .finder = "y"}};
    CacheWriteResult first = write({record});
    EXPECT_EQ(first.counts.logs_imported, 2u);
    // B comes again with a text and counts as updated, C is new and counts as imported. A is
    // missing from this record but is not deleted, which makes three stored logs.
    record.logs = {{.log_id = "B", .log_type = "Write note", .finder = "y", .text = "edited"},
                   {.log_id = "C", .log_type = "Write note", .finder = "z"}};
    CacheWriteResult second = write({record});
    EXPECT_EQ(second.counts.logs_imported, 1u);
    EXPECT_EQ(second.counts.logs_updated, 1u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_logs"), 3);
    EXPECT_EQ(quoted("cache_logs WHERE log_id = 'B'", "text"), "'edited'");
}

TEST_F(CacheUpsertTest, ALogOfAnotherCacheStaysThereWithAWarning) {
    // A log id belongs to one cache across the whole collection, so the first cache to store it
    // keeps it.
    GpxCache first = listing("GC1");
    first.logs = {{.log_id = "L", .log_type = "Found it", .finder = "x", .text = "first"}};
    write({first});
    GpxCache second = listing("GC2");
    second.logs = {{.log_id = "L", .log_type = "Found it", .finder = "x", .text = "second"}};
    const CacheWriteResult result = write({second});
    EXPECT_THAT(result.warnings, ElementsAre("Log 'L' gehört zu Cache 'GC1' und wurde für 'GC2' nicht übernommen."));
    // The refused log counts neither as imported nor as updated; the warning is its only trace.
    EXPECT_EQ(result.counts.logs_imported + result.counts.logs_updated, 0u);
    EXPECT_EQ(quoted("cache_logs", "gc_code || ':' || text"), "'GC1:first'");
}

TEST_F(CacheUpsertTest, TheSameCodeTwiceInOneCallIsImportedThenUpdated) {
    // The second record has to see the row that the first one inserted earlier in the same call.
    const CacheWriteResult result = write({listing(), listing()});
    EXPECT_EQ(result.counts.imported, 1u);
    EXPECT_EQ(result.counts.updated, 1u);
    EXPECT_THAT(result.warnings, IsEmpty());
}

TEST_F(CacheUpsertTest, AFailingRecordLeavesTheDatabaseAsBefore) {
    // Refuses only the last of the 50 records, so 49 have been written by the time the error comes
    // and must all be undone.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON caches WHEN NEW.gc_code = 'GC50' BEGIN SELECT RAISE(ABORT, 'boom'); END");
    std::vector<GpxCache> records;
    for (int i = 1; i <= 50; ++i) records.push_back(listing(fmt::format("GC{}", i)));
    try {
        write(records);
        // Reached only if write did not throw; FAIL() returns from the test at once.
        FAIL() << "no error";
    } catch (const UserError& e) {
        // The message names the record that failed and passes on the text raised by the trigger.
        EXPECT_STREQ(e.what(), "Fehler beim Speichern von 'GC50': boom");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM caches"), 0);
    // A transaction left open would swallow whatever is written next on this connection.
    EXPECT_FALSE(conn().in_transaction());
}

TEST_F(CacheUpsertTest, WithoutACollectionTheWriterRefuses) {
    try {
        // The missing connection is refused even though there are no records to write.
        write_imported_caches(nullptr, {});
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), kNoActiveDbLong);
    }
}

}  // namespace
}  // namespace sorvane::gpx::test
