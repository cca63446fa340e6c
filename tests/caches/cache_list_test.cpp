/*
 * Checks the answer of get_caches and the way it is read. The list is read on several connections
 * at once, or on the one connection if a commit lands while the readers begin. Tests store rows
 * through the fixture, pick one of the two ways with a ListReads object, and expect the same
 * records and error texts from both. Larger collections test the hand-over between threads, and
 * writers on connections of their own test that a read sees a commit whole or not at all. The read
 * hook is shared by the process, so a ListReads has to be gone before the next one is made.
 */
#include "cache_fixture.h"
#include "db/caches/cache_json.h"
#include "db/caches/cache_list.h"
#include "db/caches/full_caches.h"
#include "db/open_connections.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace sorvane::caches::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Commits on a connection of its own.
void commit_elsewhere(const std::filesystem::path& file, const std::string& sql) {
    // The connection is local and closed on return, so the change is finished when a hook that
    // called this goes on.
    auto other = db::Connection::open_existing(file);
    other.exec(sql);
}

// Counts the reads of the list on several connections and runs the given
// steps at their moments; while alive.
class ListReads {
public:
    // Either step may be left empty; an empty function is skipped when its moment comes.
    explicit ListReads(std::function<void()> while_beginning = {}, std::function<void()> once_begun = {})
        : while_beginning_(std::move(while_beginning)), once_begun_(std::move(once_begun)) {
        // The hook keeps a pointer to this object, which is why copying is deleted: a copy would
        // count nothing while the hook went on using the first object.
        set_list_read_hook([this](ListReadMoment moment) {
            if (moment == ListReadMoment::ReadersBeginning) {
                if (while_beginning_) while_beginning_();
            } else {
                // Counted when the readers have begun, not when they start to. A read that falls
                // back to the one connection therefore leaves the count at 0, which is how tests
                // tell the two ways apart.
                ++on_several_connections;
                if (once_begun_) once_begun_();
            }
        });
    }
    ListReads(const ListReads&) = delete;
    ListReads& operator=(const ListReads&) = delete;
    // Clears whatever hook is set, even that of a later ListReads, so two of them must not
    // overlap.
    ~ListReads() { set_list_read_hook({}); }
    int on_several_connections = 0;

private:
    std::function<void()> while_beginning_, once_begun_;
};

// A commit that changes no row of the list, each time a read on several
// connections begins: the list is then read on the one connection.
ListReads reads_on_one_connection(const std::filesystem::path& file) {
    // The file is captured by value because the step runs after this function has returned. The
    // insert makes a real commit at each call, also when the table exists already.
    return ListReads([file] { commit_elsewhere(file, "CREATE TABLE IF NOT EXISTS t_marks (x); INSERT INTO t_marks VALUES (1)"); });
}

class CacheListTest : public CacheStoreTest {
protected:
    Json list() { return t.ok("get_caches"); }
    std::filesystem::path file() { return conn().path(); }
    // The command's answer text itself, as the page receives it.
    std::string answer_text() {
        // The lock is held for the whole read, so a caller must not hold it already.
        auto g = t.app().state().lock();
        return read_cache_list_json_text(g->connection.get());
    }
    // Reads the whole list anew at each call and compares codes exactly, letter case included. A
    // missing code is recorded as a failure and answered with null, so the test runs on.
    Json only(const std::string& code) {
        for (const auto& r : list())
            if (r["gcCode"] == code) return r;
        ADD_FAILURE() << code << " not in the list";
        return nullptr;
    }

    // One cache with every column set, two waypoints, three logs, two attributes.
    void add_golden_cache() {
        // The logs are stored out of date order (May, April, June), and the name holds double
        // quotes that the answer has to escape. Some columns are NULL on purpose, user_data_2 for
        // one, to show how the records write them.
        exec(R"sql(
            INSERT INTO caches (gc_code, cache_id, name, cache_type, container, difficulty, terrain, favorite_points,
                lat, lon, elevation, has_corrected_coords, orig_lat, orig_lon, placed_by, owner, owner_id, placed_date,
                country, state, available, archived, found, found_date, found_log_id, short_description,
                short_description_html, long_description, long_description_html, encoded_hints, url, gpx_desc, sym,
                user_data_1, user_data_2, user_data_3, user_data_4, user_flag, personal_note, imported_at)
            VALUES ('GC1ABC', '123456', 'Golden "Cache"', 'Multi-cache', 'Regular', 2.5, 3, 17,
                50.123456, 8.654321, 312.5, 1, 50.1, 8.6, 'Placer', 'Owner', '42', '2019-03-04T00:00:00',
                'Germany', 'Hessen', 1, 0, 1, '2024-05-01', 987654321, '<p>short</p>',
                1, 'long text', 0, 'under the stone', 'https://coord.info/GC1ABC', 'Golden by Owner', 'Geocache',
                'u1', NULL, 'u3', NULL, 1, 'my note', '2024-06-01 12:00:00');
            INSERT INTO waypoints (code, parent_gc_code, prefix, name, waypoint_type, lat, lon, comment, url)
            VALUES ('PK1ABC', 'GC1ABC', 'PK', 'Parking', 'Parking Area', 50.12, 8.65, NULL, NULL),
                   ('S11ABC', 'GC1ABC', 'S1', 'Stage 1', 'Physical Stage', 50.13, 8.66, 'look up', 'https://example.org');
            INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, finder_id, text, encoded, log_lat, log_lon)
            VALUES ('L1', 'GC1ABC', '2024-05-01T18:30:00Z', 'Found it', 'Me', '7', 'TFTC', 0, NULL, NULL),
                   ('L2', 'GC1ABC', '2024-04-01', 'Didn''t find it', 'Other', NULL, 'no luck', 1, 50.1, 8.6),
                   ('L3', 'GC1ABC', '2024-06-01', 'Needs Maintenance', 'Third', NULL, 'wet', 0, NULL, NULL);
            INSERT INTO cache_attributes (gc_code, attribute_id, inc, name)
            VALUES ('GC1ABC', 24, 0, 'Wheelchair accessible'), ('GC1ABC', 1, 1, 'Dogs');
        )sql");
    }

    // Caches GC00001 … GC03000 stored out of code order; cache k has k % 3
    // waypoints, k % 4 logs (dated 2024-01-01 onwards) and k % 5 attributes: far
    // more rows than one hand-over between the thread that steps the scans and the
    // one that builds the list.
    void add_many_caches() {
        // 3001 is prime and 7919 is no multiple of it, so i * 7919 % 3001 hits each number from 1
        // to 3000 once: i = 1 gives GC01917, i = 2 gives GC00833. The helper table m ends at 4,
        // the largest remainder needed. Cache 7 gets 7 % 3 = 1 waypoint, 7 % 4 = 3 logs and 7 % 5
        // = 2 attributes. Log j is dated January j, so the last log date equals the number of
        // logs.
        exec(R"sql(
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
            INSERT INTO caches (gc_code, name, lat, lon)
                SELECT printf('GC%05d', (i * 7919) % 3001), printf('Name %05d', (i * 7919) % 3001), 50, 8 FROM n;
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000),
                           m(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM m WHERE j < 4)
            INSERT INTO waypoints (code, parent_gc_code, name, lat, lon)
                SELECT printf('WP%05d%d', i, j), printf('GC%05d', i), 'w', 50, 8 FROM n, m WHERE j <= i % 3;
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000),
                           m(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM m WHERE j < 4)
            INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, text)
                SELECT printf('L%05d%d', i, j), printf('GC%05d', i), printf('2024-01-%02d', j), 'Found it', 'f', 't'
                FROM n, m WHERE j <= i % 4;
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000),
                           m(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM m WHERE j < 4)
            INSERT INTO cache_attributes (gc_code, attribute_id, inc, name)
                SELECT printf('GC%05d', i), j, 1, 'a' FROM n, m WHERE j <= i % 5;
        )sql");
    }
};

TEST_F(CacheListTest, WithoutACollectionTheListIsEmpty) {
    // A second application, because SetUp has already opened a collection in t.
    sorvane::testing::TestApp fresh;
    EXPECT_EQ(fresh.ok("get_caches"), Json::array());
}

TEST_F(CacheListTest, AnEmptyCollectionGivesAnEmptyList) { EXPECT_EQ(list(), Json::array()); }

TEST_F(CacheListTest, GoldenRecordsOfListAndDetail) {
    add_golden_cache();
    // Compared as text, so that key order and the way numbers are written count too.
    EXPECT_EQ(to_json_text(list()), fixture_json_text("golden_list.json"));
    EXPECT_EQ(to_json_text(t.ok("get_cache_detail", {{"gcCode", "GC1ABC"}})), fixture_json_text("golden_detail.json"));
    // The exports' batched loader gives the same record.
    const auto loaded = load_full_caches(conn(), {"GC1ABC"});
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(to_json_text(cache_record_to_json(loaded[0].record)), fixture_json_text("golden_detail.json"));
}

TEST_F(CacheListTest, ListRecordsCarryNoDescriptionsButTheirFlagsAndHint) {
    // The three texts are stored, so a null in the answer can only come from the list leaving them
    // out.
    add_cache("GC1", "One",
              "short_description = 's', long_description = 'l', gpx_desc = 'g', short_description_html = 1, "
              "long_description_html = 1, encoded_hints = 'hint'");
    auto r = only("GC1");
    EXPECT_TRUE(r["shortDescription"].is_null());
    EXPECT_TRUE(r["longDescription"].is_null());
    EXPECT_TRUE(r["gpxDesc"].is_null());
    EXPECT_EQ(r["shortDescriptionHtml"], true);
    EXPECT_EQ(r["longDescriptionHtml"], true);
    EXPECT_EQ(r["encodedHints"], "hint");
}

TEST_F(CacheListTest, OrderedByCodeBytes) {
    // Compared byte by byte, '1' sorts before '2', so GC10 comes before GC2 although 10 is the
    // larger number.
    for (const char* code : {"GCb", "GC2", "GCA", "GC10"}) add_cache(code);
    std::vector<std::string> codes;
    for (const auto& r : list()) codes.push_back(r["gcCode"]);
    EXPECT_EQ(codes, (std::vector<std::string>{"GC10", "GC2", "GCA", "GCb"}));
}

TEST_F(CacheListTest, StoredFlagTwoIsTrue) {
    // A comparison with exactly 1 would read this flag as false.
    add_cache("GC1", "One", "user_flag = 2");
    EXPECT_EQ(only("GC1")["userFlag"], true);
}

TEST_F(CacheListTest, SevenLogsKeepTheNewestFiveAndTheHigherIdIsNewerOnEqualDates) {
    add_cache("GC1");
    for (int i = 1; i <= 6; ++i) add_log("GC1", "L" + std::to_string(i), "2024-01-0" + std::to_string(i), "Write note", "F" + std::to_string(i));
    // L7 shares its date with L6, so the id decides between them. The five kept are F7, F6, F5, F4
    // and F3, while logCount still counts all seven. L7 is also the one find, hence the last found
    // date.
    add_log("GC1", "L7", "2024-01-06", "Found it", "F7");
    auto r = only("GC1");
    EXPECT_EQ(r["logCount"], 7);
    ASSERT_EQ(r["recentLogs"].size(), 5u);
    EXPECT_EQ(r["recentLogs"][0]["finder"], "F7");
    EXPECT_EQ(r["recentLogs"][1]["finder"], "F6");
    EXPECT_EQ(r["recentLogs"][4]["finder"], "F3");
    EXPECT_EQ(r["lastFoundDate"], "2024-01-06");
}

TEST_F(CacheListTest, RowsOfOtherCodesAndOtherLetterCaseBelongToNoCache) {
    add_cache("GC12345");
    add_log("gc12345", "L1", "2024-01-01", "Found it");
    add_log("GC99999", "L2", "2024-01-01", "Found it");
    // If codes were matched without regard to letter case, this attribute would set
    // hasNeedsMaintenance, and the log and waypoint would be counted.
    add_attribute("gc12345", 42, true, "Needs maintenance");
    add_waypoint("WP12345", "gc12345");
    auto r = only("GC12345");
    EXPECT_EQ(r["logCount"], 0);
    EXPECT_EQ(r["recentLogs"], Json::array());
    EXPECT_TRUE(r["lastLogDate"].is_null());
    EXPECT_EQ(r["attributeCount"], 0);
    EXPECT_EQ(r["waypointCount"], 0);
    EXPECT_EQ(r["hasNeedsMaintenance"], false);
}

TEST_F(CacheListTest, NeedsMaintenanceAttributeCountsOnlyWhenApplying) {
    add_cache("GC1");
    add_cache("GC2");
    add_attribute("GC1", 42, true, "Needs maintenance");
    // The same attribute with inc false says that it does not apply, so its mere presence must not
    // set the flag.
    add_attribute("GC2", 42, false, "Needs maintenance");
    EXPECT_EQ(only("GC1")["hasNeedsMaintenance"], true);
    EXPECT_EQ(only("GC2")["hasNeedsMaintenance"], false);
}

TEST_F(CacheListTest, UnreadableRowsFailTheListInsteadOfMiscounting) {
    // Each breakage stores a value of the wrong type: a blob as parent code or log date, a word as
    // attribute id or latitude. SQLite keeps such values as they are when it cannot convert them,
    // so the statement succeeds and the failure comes when the list reads the row. Just the start
    // of the error text is compared.
    struct Case {
        const char* breakage;
        const char* text;
    } cases[] = {
        {"INSERT INTO waypoints (code, parent_gc_code, name, lat, lon) VALUES ('WP1', x'4743', 'w', 1, 1)",
         "Fehler beim Zählen der Wegpunkte: "},
        {"INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, text) "
         "VALUES ('L9', 'GC1', x'00ff', 'Found it', 'f', 't')",
         "Fehler beim Laden der Log-Übersicht: "},
        {"INSERT INTO cache_attributes (gc_code, attribute_id, inc, name) VALUES ('GC1', 'many', 1, 'x')",
         "Attribut-Zeilenfehler: "},
        {"UPDATE caches SET lat = 'north' WHERE gc_code = 'GC1'", "Zeilenfehler: "},
    };
    for (const auto& c : cases) {
        // Without this the broken row of the case before would still be there and could decide the
        // error text.
        exec("DELETE FROM caches; DELETE FROM waypoints; DELETE FROM cache_logs; DELETE FROM cache_attributes");
        add_cache("GC1");
        exec(c.breakage);
        for (bool one_connection : {false, true}) {
            // Both branches build the object directly in reads, with no copy or move. That is
            // needed, because the hook points to it and copying is deleted.
            ListReads reads = one_connection ? reads_on_one_connection(file()) : ListReads();
            EXPECT_THAT(t.err("get_caches"), StartsWith(c.text)) << c.breakage << ", one connection " << one_connection;
            // The readers begin before the bad row is met, so the count is 1 even though the read
            // fails. This proves that the text came from the intended way of reading.
            EXPECT_EQ(reads.on_several_connections, one_connection ? 0 : 1) << c.breakage;
        }
    }
}

TEST_F(CacheListTest, AnswerTextEqualsTheRecordsOfTheListWrittenOneByOne) {
    // The answer is written as the rows are read, each row into the record of
    // the row before: stored out of code order, with rows of every kind, some of
    // codes without a cache, and after a cache with every field and summary set
    // caches without them.
    add_golden_cache();
    // GC1 and gc1 differ in letter case alone and are two caches. With the golden one that makes
    // six.
    for (const char* code : {"GC9", "GC10", "GCA", "GC1", "gc1"}) add_cache(code, std::string("Cache ") + code);
    add_log("GC1", "L11", "2024-01-01", "Found it");
    add_log("GCA", "L12", "2024-01-02", "DNF");
    add_log("GC404", "L13", "2024-01-03", "Found it");
    add_attribute("GC9", 42, true, "Needs maintenance");
    add_attribute("GC404", 1, true, "Dogs");
    add_waypoint("WP9", "GC9");
    add_waypoint("WP404", "GC404");
    std::string records_text;
    {
        // In a block of its own, so that the lock is released before list() runs a command.
        auto g = t.app().state().lock();
        records_text = cache_list_json_text(load_all_caches(*g));
    }
    EXPECT_EQ(to_json_text(list()), records_text);
    EXPECT_EQ(list().size(), 6u);
    // By bytes the order is GC1, GC10, GC1ABC, GC9, GCA, gc1. GC9 thus comes straight after the
    // golden cache, and any value left over from that full record would show up here.
    EXPECT_EQ(only("GC9")["cacheId"], nullptr);
    EXPECT_EQ(only("GC9")["lastLogDate"], nullptr);
    EXPECT_EQ(only("GC10")["hasNeedsMaintenance"], false);
    EXPECT_EQ(only("GC10")["attributes"], Json::array());
}

TEST_F(CacheListTest, ALongListKeepsEveryCacheWithItsOwnRows) {
    add_many_caches();
    const Json caches = list();
    ASSERT_EQ(caches.size(), 3000u);
    for (int k = 1; k <= 3000; ++k) {
        // The list is sorted by code and the codes are padded with zeros, so cache k stands at
        // index k - 1.
        const Json& r = caches[static_cast<size_t>(k - 1)];
        const std::string code = fmt::format("GC{:05}", k);
        ASSERT_EQ(r["gcCode"], code);
        EXPECT_EQ(r["name"], fmt::format("Name {:05}", k)) << code;
        EXPECT_EQ(r["waypointCount"], k % 3) << code;
        EXPECT_EQ(r["logCount"], k % 4) << code;
        EXPECT_EQ(r["attributes"].size(), static_cast<size_t>(k % 5)) << code;
        // Cache 7 has three logs and so ends on 2024-01-03; cache 8 has none and answers null.
        EXPECT_EQ(r["lastLogDate"], k % 4 ? Json(fmt::format("2024-01-{:02}", k % 4)) : Json()) << code;
    }
}

TEST_F(CacheListTest, InALongListTheFirstUnreadableRowDecidesTheText) {
    // The kind of row decides, not its place in the list. A bad log of GC02999 is reported before
    // the bad cache GC00007, and a bad waypoint of GC02999 before a bad attribute of GC00004. The
    // rows to break do exist: 2999 % 4 = 3 logs, 2999 % 3 = 2 waypoints and 4 % 5 = 4 attributes.
    struct Case {
        std::vector<const char*> breakages;
        const char* text;
    } cases[] = {
        {{"UPDATE caches SET lat = 'north' WHERE gc_code = 'GC02999'"}, "Zeilenfehler: "},
        {{"UPDATE cache_logs SET log_date = x'00ff' WHERE gc_code = 'GC02999'",
          "UPDATE caches SET lat = 'north' WHERE gc_code = 'GC00007'"},
         "Fehler beim Laden der Log-Übersicht: "},
        {{"UPDATE cache_attributes SET attribute_id = 'many' WHERE gc_code = 'GC00004' AND attribute_id = 2",
          "UPDATE waypoints SET parent_gc_code = x'4743' WHERE parent_gc_code = 'GC02999'"},
         "Fehler beim Zählen der Wegpunkte: "},
    };
    for (const auto& c : cases) {
        // add_many_caches stores the same codes and ids again, so the tables must be empty first.
        exec("DELETE FROM caches; DELETE FROM waypoints; DELETE FROM cache_logs; DELETE FROM cache_attributes");
        add_many_caches();
        for (const char* breakage : c.breakages) exec(breakage);
        for (bool one_connection : {false, true}) {
            ListReads reads = one_connection ? reads_on_one_connection(file()) : ListReads();
            EXPECT_THAT(t.err("get_caches"), StartsWith(c.text))
                << c.breakages.front() << ", one connection " << one_connection;
            EXPECT_EQ(reads.on_several_connections, one_connection ? 0 : 1) << c.breakages.front();
        }
    }
}

TEST_F(CacheListTest, ReadOnSeveralConnectionsTheAnswerIsTheOneOfOneConnection) {
    // Rows of every kind, codes without a cache among them, and far more rows
    // than one hand-over between threads.
    add_golden_cache();
    add_many_caches();
    add_log("GC404", "L13", "2024-01-03", "Found it");
    add_attribute("GC404", 1, true, "Dogs");
    add_waypoint("WP404", "GC404");
    std::string parallel, one_connection, records_text;
    {
        ListReads reads;
        parallel = answer_text();
        EXPECT_EQ(reads.on_several_connections, 1);
        // Taken after answer_text() has returned, since that function takes the same lock.
        auto g = t.app().state().lock();
        records_text = cache_list_json_text(load_all_caches(*g));
        EXPECT_EQ(reads.on_several_connections, 2) << "the records are read on several connections too";
    }
    {
        // The first ListReads ended with its block; otherwise its destructor would clear the hook
        // set here.
        ListReads reads = reads_on_one_connection(file());
        one_connection = answer_text();
        EXPECT_EQ(reads.on_several_connections, 0);
    }
    EXPECT_EQ(parallel, one_connection);
    EXPECT_EQ(parallel, records_text);
    // 3000 numbered caches and the golden one; the rows of GC404 add no record.
    EXPECT_EQ(list().size(), 3001u);
}

TEST_F(CacheListTest, AWriterAtWorkIsNeitherWaitedForNorHeldUpAndItsRowsStayUnseen) {
    add_many_caches();
    const Json before = list();
    // A writer that has read in its transaction and writes its first row while
    // the list's readers begin: nothing may refuse it the write lock then.
    auto writer = db::Connection::open_existing(file());
    // DEFERRED takes no lock yet. The count below starts the read, and the INSERT in the hook must
    // then turn it into a write, which SQLite refuses while another connection holds the write
    // lock.
    writer.exec("BEGIN DEFERRED");
    EXPECT_EQ(writer.query_int("SELECT COUNT(*) FROM caches"), 3000);
    std::string refused;
    bool wrote = false;
    ListReads reads([&] {
        // The hook runs again for the second list() below, and the row must be inserted just once.
        if (std::exchange(wrote, true)) return;
        try {
            writer.exec("INSERT INTO caches (gc_code, name, lat, lon) VALUES ('GC0NEW', 'unseen', 1, 1)");
        } catch (const db::SqliteError& e) {
            // Kept for the check after the read, so that the exception does not pass through the
            // code that reads the list.
            refused = e.what();
        }
    });
    EXPECT_EQ(list(), before);
    EXPECT_EQ(reads.on_several_connections, 1) << "an uncommitted write does not send the list to one connection";
    EXPECT_EQ(refused, "");
    EXPECT_EQ(list(), before) << "while the writer holds its transaction";
    writer.exec("COMMIT");
    // The hook is still set here but returns at once. The row that was unseen before now makes
    // 3001.
    EXPECT_EQ(list().size(), 3001u);
}

TEST_F(CacheListTest, ACommitWhileTheReadersBeginOrAfterShowsInEveryPartOrInNone) {
    add_many_caches();
    const auto path = file();
    // The changes touch all four tables and lie near both ends of the code range, so a read that
    // mixed old and new state would differ somewhere. One cache is added and one deleted, which
    // keeps the total at 3000.
    const std::string commit = R"sql(
        INSERT INTO caches (gc_code, name, lat, lon) VALUES ('GC00000', 'new', 1, 1);
        UPDATE caches SET name = 'renamed' WHERE gc_code IN ('GC00001', 'GC03000');
        INSERT INTO waypoints (code, parent_gc_code, name, lat, lon) VALUES ('WPX1', 'GC00003', 'w', 1, 1),
            ('WPX2', 'GC02997', 'w', 1, 1);
        INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, text)
            VALUES ('LX1', 'GC00004', '2025-01-01', 'Found it', 'f', 't'), ('LX2', 'GC02996', '2025-01-01', 'DNF', 'f', 't');
        INSERT INTO cache_attributes (gc_code, attribute_id, inc, name) VALUES ('GC00005', 99, 1, 'a'),
            ('GC02995', 99, 1, 'a');
        DELETE FROM cache_logs WHERE gc_code = 'GC00007';
        DELETE FROM caches WHERE gc_code = 'GC01500';
    )sql";
    // GC00000 now comes first, so a cache k below 1500 stands at index k; beyond the deleted
    // GC01500 it is k - 1 again, which puts GC03000 at 2999. Caches 3, 4 and 5 had no waypoints,
    // logs or attributes (3 % 3, 4 % 4 and 5 % 5 are 0), so what they show is the new row. Cache 7
    // has lost its three logs. A failing ASSERT_EQ leaves this lambda only, not the test.
    auto expect_every_part_new = [](const Json& caches) {
        ASSERT_EQ(caches.size(), 3000u);
        EXPECT_EQ(caches[0]["gcCode"], "GC00000");
        EXPECT_EQ(caches[1]["name"], "renamed");
        EXPECT_EQ(caches[3]["waypointCount"], 1);
        EXPECT_EQ(caches[4]["lastLogDate"], "2025-01-01");
        EXPECT_EQ(caches[5]["attributes"].size(), 1u);
        EXPECT_EQ(caches[7]["logCount"], 0);
        EXPECT_EQ(caches[2999]["name"], "renamed");
    };
    // A commit while the readers begin sends the read to the one connection, which sees it. Once
    // they have begun, their view is fixed and the commit stays out of this answer.
    struct Case {
        ListReadMoment moment;
        bool seen;  // by this read already
    } cases[] = {{ListReadMoment::ReadersBeginning, true}, {ListReadMoment::ReadersBegun, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.moment));
        exec("DELETE FROM caches; DELETE FROM waypoints; DELETE FROM cache_logs; DELETE FROM cache_attributes");
        add_many_caches();
        const Json before = list();
        bool committed = false;
        // The hook is still set during the last list() of the loop, so the flag keeps the commit
        // from being made twice.
        auto once = [&] {
            if (committed) return;
            committed = true;
            commit_elsewhere(path, commit);
        };
        ListReads reads(c.moment == ListReadMoment::ReadersBeginning ? once : std::function<void()>{},
                        c.moment == ListReadMoment::ReadersBegun ? once : std::function<void()>{});
        const Json during = list();
        EXPECT_TRUE(committed);
        EXPECT_EQ(reads.on_several_connections, c.seen ? 0 : 1) << "a commit while they begin: one connection";
        if (c.seen) {
            expect_every_part_new(during);
        } else {
            EXPECT_EQ(during, before);
        }
        // Whichever moment was chosen, the next read has to show the whole commit.
        expect_every_part_new(list());
    }
}

TEST_F(CacheListTest, WhileTheReadersAreOpenTheCollectionCountsAsHeldOpen) {
    add_cache("GC1");
    // Fetched beforehand, because file() takes the state lock and the hook runs in the middle of a
    // command.
    const auto path = file();
    bool held = false;
    {
        // held starts as false, so a true afterwards also proves that the hook ran.
        ListReads reads({}, [&] { held = db::is_collection_held_open(path); });
        list();
        EXPECT_EQ(reads.on_several_connections, 1);
    }
    EXPECT_TRUE(held) << "a delete or rename is refused meanwhile";
    // The application's own connection is still open at this point, so it does not count as
    // holding the collection.
    EXPECT_FALSE(db::is_collection_held_open(path)) << "closed with the call";
}

TEST_F(CacheListTest, CountsAndSummariesAreAttachedPerCache) {
    add_cache("GC1");
    add_cache("GC2");
    add_waypoint("WP1A", "GC1");
    add_waypoint("WP1B", "GC1");
    add_attribute("GC2", 6, true, "Recommended for kids");
    add_log("GC2", "L1", "2024-05-01", "DNF");
    auto one = only("GC1");
    auto two = only("GC2");
    EXPECT_EQ(one["waypointCount"], 2);
    EXPECT_EQ(one["logCount"], 0);
    EXPECT_EQ(two["waypointCount"], 0);
    // The list gives an attribute's id and inc but not its name.
    EXPECT_EQ(two["attributes"], Json::parse(R"([{"attributeId":6,"inc":true}])"));
    // A single DNF with no find before it is a streak of one, and the last found date stays null.
    EXPECT_EQ(two["consecutiveDnfCount"], 1);
    EXPECT_EQ(two["lastLogDate"], "2024-05-01");
    EXPECT_TRUE(two["lastFoundDate"].is_null());
}

}  // namespace
}  // namespace sorvane::caches::test
