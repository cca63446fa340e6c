// The housekeeping after a pocket-query run, on real collection files: found
// caches deleted or moved, missing caches archived or marked, own caches and
// Adventure Labs left alone, and the runs that must not count caches missing.
#include "browser/pq/pq_housekeeping.h"
#include "../db/db_test_support.h"

#include <gtest/gtest.h>

namespace sorvane::browser::pq {
namespace {

using testing::TestApp;

// A null placed_by is stored as SQL NULL. GC6 and GC8 carry padded or differently cased forms of
// the cacher name, so a plain string comparison would not recognise them as own caches.
struct Row {
    const char* code;
    const char* type;
    bool found, archived;
    const char* owner;
    const char* placed_by;
};

// GC1, gc2 and GC6 are in the queries; the rest is not.
const Row kRows[] = {
    {"GC1", "Traditional Cache", false, false, "A", "A"},
    {"gc2", "Traditional Cache", false, false, "B", "B"},  // stored in lower case
    {"GC3", "Traditional Cache", false, false, "C", "C"},
    {"GC4", "Traditional Cache", false, true, "D", "D"},    // already archived
    {"GC5", "Adventure Lab", false, false, "E", "E"},
    {"GC6", "Multi-cache", true, false, "F", " name "},     // found, own by placed-by
    {"GC7", "Multi-cache", true, false, "G", "G"},          // found
    {"GC8", "Unknown Cache", false, false, " NAME", nullptr},  // own by owner
};

// Leaves user_data_2 unset, so any marker found there later was written by the run under test.
void insert_rows(db::Connection& conn) {
    // ?1 fills both gc_code and name, so each cache is named after its code. The move test relies
    // on this to tell a row that came from here from the one already in the target.
    auto st = conn.prepare(
        "INSERT INTO caches (gc_code, name, lat, lon, cache_type, found, archived, available, owner, placed_by) "
        "VALUES (?1, ?1, 50, 8, ?2, ?3, ?4, ?5, ?6, ?7)");
    for (const Row& r : kRows) {
        st.bind(1, r.code).bind(2, r.type).bind(3, r.found).bind(4, r.archived).bind(5, !r.archived).bind(6, r.owner);
        // SQLite keeps bound values across a reset, so NULL is bound explicitly. Otherwise GC8
        // could inherit the "G" bound for GC7 just before it.
        if (r.placed_by) st.bind(7, r.placed_by);
        else st.bind_null(7);
        st.run();
        st.reset();
    }
}

// The cases fill this by position, so reordering or inserting a field silently shifts the numbers
// in the table below.
struct Expected {
    uint64_t missing = 0, archived = 0, marked = 0, deleted = 0, moved = 0;
    std::string gone;          // codes no longer in the collection, e.g. "GC6 GC7"
    std::string now_archived;  // archived codes afterwards
    std::string marked_codes;  // codes whose marker column holds the value
    // Compared as a whole vector, so an extra, absent or reordered warning fails the case.
    std::vector<std::string> warnings;
};

struct Case {
    const char* what;
    db::PqHousekeepingSettings settings;
    CodeSet seen;
    std::optional<std::string> cacher;
    // False stands for an incomplete run, after which an absent code proves nothing and no cache
    // may be counted missing.
    bool all_read;
    Expected expected;
};

// Starts from default settings, so a case names just what it changes and depends on the defaults
// for the rest.
db::PqHousekeepingSettings with(std::function<void(db::PqHousekeepingSettings&)> change) {
    db::PqHousekeepingSettings s;
    change(s);
    return s;
}

// Returns the matching codes joined by single spaces, or an empty string when no row matches. The
// sort makes the result comparable with a literal. The condition goes into the SQL text as it is,
// so pass fixed test text only.
std::string codes_where(db::Connection& conn, const std::string& condition) {
    std::string out;
    auto st = conn.prepare("SELECT gc_code FROM caches WHERE " + condition + " ORDER BY gc_code");
    while (st.step()) out += (out.empty() ? "" : " ") + st.get_text(0);
    return out;
}

// Holds GC2 in upper case while the row is stored as gc2, so a case-sensitive match would wrongly
// add it to the missing ones.
const CodeSet kSeen{"GC1", "GC2", "GC6"};

TEST(PqHousekeeping, ActsOnFoundAndMissingCachesAsTheSettingsSay) {
    auto archive_and_mark = [](db::PqHousekeepingSettings& s) {
        s.archive_missing = true;
        s.mark_missing = true;
        s.mark_user_field = 2;
        s.mark_value = "Nicht in PQ";
    };
    // With GC1, GC2 and GC6 seen and GC5 exempt as an Adventure Lab, GC3, GC4, GC7 and GC8 are
    // missing: 4 missing and 4 marked, but 3 archived because GC4 already was. Leaving out own
    // caches removes GC8, giving 3, 2 and 3. When found caches are deleted first with own ones
    // kept, GC7 goes and GC6 stays, so only GC3 and GC4 are left to count as missing.
    const Case cases[] = {
        {"nothing seen, an action on", with([](auto& s) { s.archive_missing = true; }), {}, std::nullopt, true,
         {0, 0, 0, 0, 0, "", "GC4", "", {kNothingSeenWarning}}},
        {"nothing seen, every action off", {}, {}, std::nullopt, true, {0, 0, 0, 0, 0, "", "GC4", "", {}}},
        {"archive and mark", with(archive_and_mark), kSeen, std::nullopt, true,
         {4, 3, 4, 0, 0, "", "GC3 GC4 GC7 GC8", "GC3 GC4 GC7 GC8", {}}},
        {"own caches left out", with([&](auto& s) { archive_and_mark(s); s.exclude_own_caches = true; }), kSeen,
         "Name", true, {3, 2, 3, 0, 0, "", "GC3 GC4 GC7", "GC3 GC4 GC7", {}}},
        {"own caches wanted out without a cacher name",
         with([&](auto& s) { s.archive_missing = true; s.exclude_own_caches = true; }), kSeen, std::nullopt, true,
         {4, 3, 0, 0, 0, "", "GC3 GC4 GC7 GC8", "", {kExcludeOwnWithoutNameWarning}}},
        {"a blank marker marks nothing", with([](auto& s) { s.mark_missing = true; }), kSeen, std::nullopt, true,
         {4, 0, 0, 0, 0, "", "GC4", "", {}}},
        {"found caches deleted, own kept, then missing counted",
         with([](auto& s) { s.delete_found = true; s.exclude_own_caches = true; }), kSeen, " Name ", true,
         {2, 0, 0, 1, 0, "GC7", "GC4", "", {}}},
        {"an incomplete run deletes found caches but counts none missing",
         with([](auto& s) { s.delete_found = true; s.archive_missing = true; }), kSeen, std::nullopt, false,
         {0, 0, 0, 2, 0, "GC6 GC7", "GC4", "", {kIncompleteRunWarning}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own app and collection, because a run deletes and archives rows that
        // the next case needs.
        TestApp t;
        t.ok("create_database", {{"name", "Haupt"}});
        auto state = t.app().state().lock();
        insert_rows(*state->connection);
        PqHousekeepingResult result;
        std::vector<std::string> warnings;
        run_housekeeping(*state, HousekeepingInput{c.settings, c.seen, c.cacher, c.all_read}, result, warnings);
        auto& conn = *state->connection;
        EXPECT_EQ(result.missing_count, c.expected.missing);
        EXPECT_EQ(result.archived_count, c.expected.archived);
        EXPECT_EQ(result.marked_count, c.expected.marked);
        EXPECT_EQ(result.deleted_found_count, c.expected.deleted);
        EXPECT_EQ(warnings, c.expected.warnings);
        std::string gone;
        // Walks the rows in table order and looks up the exact stored spelling, so the expected
        // string must list codes in that order.
        for (const Row& r : kRows)
            if (!conn.query_int("SELECT COUNT(*) FROM caches WHERE gc_code = '" + std::string(r.code) + "'").value())
                gone += (gone.empty() ? "" : " ") + std::string(r.code);
        EXPECT_EQ(gone, c.expected.gone);
        EXPECT_EQ(codes_where(conn, "archived = 1"), c.expected.now_archived);
        // Archiving has to clear available as well; a row with both flags set would contradict
        // itself.
        EXPECT_EQ(codes_where(conn, "archived = 1 AND available = 1"), "");
        EXPECT_EQ(codes_where(conn, "user_data_2 = 'Nicht in PQ'"), c.expected.marked_codes);
        // A marker is reported only if marking is on and its text is not empty. The blank marker
        // case therefore expects both fields unset although mark_missing is true.
        const bool mark = c.settings.mark_missing && !c.settings.mark_value.empty();
        EXPECT_EQ(result.mark_user_field, mark ? std::optional<int>(2) : std::nullopt);
        EXPECT_EQ(result.mark_value, mark ? std::optional<std::string>("Nicht in PQ") : std::nullopt);
    }
}

TEST(PqHousekeeping, FoundCachesMoveIntoATargetThatHoldsSomeOfThem) {
    TestApp t;
    const auto target = t.data_dir() / "Ziel.db";
    db::test::make_collection(target);
    {
        auto conn = db::Connection::open(target);
        // GC7 already exists in the target under another name, which makes the move meet a
        // duplicate code.
        conn.exec("INSERT INTO caches (gc_code, name, lat, lon) VALUES ('GC7', 'alter Name', 1, 1)");
    }
    t.ok("create_database", {{"name", "Haupt"}});
    auto state = t.app().state().lock();
    insert_rows(*state->connection);
    const auto settings = with([&](auto& s) {
        s.move_found_to_db = true;
        s.move_found_target_db = target.string();
        s.archive_missing = true;
    });
    PqHousekeepingResult result;
    std::vector<std::string> warnings;
    run_housekeeping(*state, HousekeepingInput{settings, kSeen, std::nullopt, true}, result, warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(result.moved_found_count, 2u);
    EXPECT_EQ(result.moved_found_target_name, "Ziel");
    // The moved GC7 is no longer there to be counted missing.
    EXPECT_EQ(result.missing_count, 3u);
    // Both found rows, GC6 and GC7, must have left the source, not merely been copied.
    EXPECT_EQ(codes_where(*state->connection, "found = 1"), "");
    auto moved = db::Connection::open_read_only(target);
    // The incoming row replaces the old one: the name is now the code, no longer "alter Name".
    EXPECT_EQ(moved.query_text("SELECT name FROM caches WHERE gc_code = 'GC7'"), "GC7");
    // GC6 plus a single GC7; a duplicate would make it 3.
    EXPECT_EQ(moved.query_int("SELECT COUNT(*) FROM caches"), 2);

    // A target that is gone is a warning; the missing caches are still handled.
    state->connection->exec("UPDATE caches SET found = 1 WHERE gc_code = 'GC1'");
    // GC1 was just set to found because the first run left nothing to move, and without a found
    // cache the absent target might go unnoticed.
    auto gone = settings;
    gone.move_found_target_db = (t.data_dir() / "weg.db").string();
    PqHousekeepingResult second;
    warnings.clear();
    run_housekeeping(*state, HousekeepingInput{gone, kSeen, std::nullopt, true}, second, warnings);
    ASSERT_EQ(warnings.size(), 1u);
    // rfind with position 0 tests for a prefix, leaving the reason after the colon open.
    EXPECT_EQ(warnings[0].rfind("Gefundene Caches konnten nicht verschoben werden: ", 0), 0u) << warnings[0];
    EXPECT_FALSE(second.moved_found_target_name);
    // An unset target name drops its key altogether, unlike markUserField and markValue, which are
    // written as null.
    EXPECT_EQ(housekeeping_result_json(second).contains("movedFoundTargetName"), false);
    // GC3, GC4 and GC8 count again although the first run archived them, since missing includes
    // caches that are already archived.
    EXPECT_EQ(second.missing_count, 3u);
}

// Compares the serialised text rather than parsed values, so a changed key order fails too, as
// does a null or zero that is left out.
TEST(PqHousekeeping, TheResultKeepsItsKeyOrder) {
    PqHousekeepingResult r;
    r.pqs_matched = 3;
    r.moved_found_target_name = "Ziel";
    EXPECT_EQ(to_json_text(housekeeping_result_json(r)),
              R"({"pqsMatched":3,"pqsDownloaded":0,"missingCount":0,"archivedCount":0,"markedCount":0,)"
              R"("markUserField":null,"markValue":null,"movedFoundCount":0,"movedFoundTargetName":"Ziel",)"
              R"("deletedFoundCount":0,"skippedOwnCount":0})");
}

}  // namespace
}  // namespace sorvane::browser::pq
