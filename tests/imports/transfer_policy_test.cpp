// What the conflict policy writes for each state of the target, and what a
// written cache looks like afterwards.
#include "transfer_fixture.h"

#include "db/open_connections.h"

#include <chrono>
#include <thread>

namespace sorvane::imports::test {
namespace {

// What the target has for GC1, judged by its import time against the source's. NotText is a row
// whose time is not stored as text.
enum class Held { Absent, Older, Equal, Newer, NotText };

struct PolicyCase {
    std::string policy;
    Held held;
    const char* outcome;  // "copied", "updated" or "skipped"
};

class TransferPolicyTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        db::Connection& s = source();
        // Elevation, found_log_id, personal_note and user_data_1 are left unset here, while
        // user_data_2 is set. The tests rely on this to see which side a value came from.
        insert_cache(s, "GC1",
                     "name = 'Quelle-Name', user_data_2 = 's2', long_description = 'Eine Geheimnisvolle Waldlichtung'");
        insert_attribute(s, "GC1", 1, "Dogs");
        insert_waypoint(s, "WP1", "GC1");
        insert_log(s, "L1", "GC1", "neu");
    }

    // The target's copy of GC1 with values of its own everywhere the
    // source has none, and rows the source lacks.
    void fill_target(const fs::path& path, Held held) {
        auto c = open(path);
        if (held == Held::Absent) return;
        // The source's GC1 has the default import time of 10:00:00, so these lie one second
        // before, exactly on and one second after it. X'00' is a blob literal and gives the column
        // a value that is not text.
        const char* at = held == Held::Older   ? "'2024-05-01 09:59:59'"
                         : held == Held::Equal ? "'2024-05-01 10:00:00'"
                         : held == Held::Newer ? "'2024-05-01 10:00:01'"
                                               : "X'00'";
        // The assignments run after the insert, so the time chosen above replaces the default one.
        insert_cache(c, "GC1",
                     std::string("name = 'Ziel-Name', elevation = 300, found_log_id = 77, personal_note = 'ziel-notiz', "
                                 "user_data_1 = 'z1', user_flag = 1, imported_at = ") + at);
        insert_attribute(c, "GC1", 9, "Ziel-Attribut");
        insert_waypoint(c, "WPZ", "GC1");
        // The source has the same waypoint code under GC1, so this row shows whether a transfer
        // moves it to the new parent.
        insert_waypoint(c, "WP1", "GCX");
        insert_log(c, "LZ", "GC1");
        // The same log id as in the source but under another cache and with older text, to show
        // which of the two a transfer changes.
        insert_log(c, "L1", "GCOTHER", "alt");
    }
};

TEST_F(TransferPolicyTest, PolicyAndTargetStateDecide) {
    // With "skip" an existing cache stays whatever its age. With "newer" it is replaced only if
    // its import time is earlier, so equal times skip. A time that is not text makes the cache
    // count as absent: it is written and reported as copied, even under "skip".
    const std::vector<PolicyCase> cases{
        {"skip", Held::Absent, "copied"},      {"skip", Held::Older, "skipped"},
        {"skip", Held::Equal, "skipped"},      {"skip", Held::Newer, "skipped"},
        {"skip", Held::NotText, "copied"},     {"newer", Held::Absent, "copied"},
        {"newer", Held::Older, "updated"},     {"newer", Held::Equal, "skipped"},
        {"newer", Held::Newer, "skipped"},     {"newer", Held::NotText, "copied"},
        {"overwrite", Held::Absent, "copied"}, {"overwrite", Held::Older, "updated"},
        {"overwrite", Held::Equal, "updated"}, {"overwrite", Held::Newer, "updated"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string label = c.policy + " " + std::to_string(static_cast<int>(c.held));
        SCOPED_TRACE(label);
        // Each case has a target of its own, and the mode is a copy, so the source is the same for
        // all of them.
        const fs::path target = make_target("ziel" + std::to_string(++n));
        fill_target(target, c.held);
        const Json r = transfer(request({"GC1"}, target.string(), nullptr, "copy", c.policy));
        // Exactly one of the three counters is 1, and the other two must be 0.
        for (const char* key : {"copied", "updated", "skipped"}) EXPECT_EQ(r[key], key == std::string(c.outcome) ? 1 : 0) << key;
        const bool written = std::string(c.outcome) != "skipped";
        EXPECT_EQ(r["waypointsTransferred"], written ? 1 : 0);
        EXPECT_EQ(r["logsTransferred"], written ? 1 : 0);
        EXPECT_EQ(text(target, "SELECT name FROM caches WHERE gc_code = 'GC1'"), written ? "Quelle-Name" : "Ziel-Name");
        EXPECT_EQ(count(target, "SELECT COUNT(*) FROM caches"), 1);
        // Only the updated cases go on, where the target's row was replaced and its own values can
        // be compared.
        if (c.held == Held::Absent || c.held == Held::NotText || !written) continue;
        // A replaced cache: the target's own values where the source has none.
        EXPECT_EQ(count(target, "SELECT elevation FROM caches"), 300);
        EXPECT_EQ(count(target, "SELECT found_log_id FROM caches"), 77);
        EXPECT_EQ(text(target, "SELECT personal_note FROM caches"), "ziel-notiz");
        EXPECT_EQ(text(target, "SELECT user_data_1 || '/' || user_data_2 FROM caches"), "z1/s2");
        EXPECT_EQ(count(target, "SELECT user_flag FROM caches"), 1);
        // Attributes are replaced as a set: the target's 9 is gone and only the source's 1 is
        // left.
        EXPECT_EQ(text(target, "SELECT group_concat(attribute_id) FROM cache_attributes"), "1");
        // Waypoints are merged instead: WPZ, which the source lacks, stays, and WP1 is taken over
        // and now belongs to GC1.
        EXPECT_EQ(text(target, "SELECT group_concat(code, ',') FROM (SELECT code FROM waypoints ORDER BY code)"), "WP1,WPZ");
        EXPECT_EQ(text(target, "SELECT parent_gc_code FROM waypoints WHERE code = 'WP1'"), "GC1");
        // An existing log takes the new text but keeps the cache it was stored under.
        EXPECT_EQ(text(target, "SELECT gc_code || ':' || text FROM cache_logs WHERE log_id = 'L1'"), "GCOTHER:neu");
        EXPECT_EQ(count(target, "SELECT COUNT(*) FROM cache_logs WHERE log_id = 'LZ'"), 1);
    }
}

TEST_F(TransferPolicyTest, SourceValuesReplaceTheTargetsWhereTheSourceHasThem) {
    const fs::path target = make_target("ziel");
    fill_target(target, Held::Older);
    // No WHERE is needed, because GC1 is the source's only cache here.
    source().exec("UPDATE caches SET elevation = 12.5, personal_note = 'quelle-notiz', user_data_1 = 'q1'");
    transfer(request({"GC1"}, target.string(), nullptr));
    EXPECT_EQ(text(target, "SELECT elevation || '|' || personal_note || '|' || user_data_1 FROM caches"),
              "12.5|quelle-notiz|q1");
}

TEST_F(TransferPolicyTest, TransferredDescriptionIsFoundByTheTargetsSearch) {
    transfer(request({"GC1"}, nullptr, "funde"));
    // The search works on the active collection, so the new one has to be opened first. The term
    // below is in lower case while the description has "Waldlichtung".
    t.ok("open_database", {{"path", (databases() / "funde.db").string()}});
    const Json rule{{"field", "both"}, {"operator", "contains"}, {"term", "waldlichtung"}, {"combinator", "and"}};
    const Json groups = Json::array({Json{{"combinator", "and"}, {"rules", Json::array({rule})}}});
    EXPECT_EQ(t.ok("match_description_rules", {{"groups", groups}}), Json::array({"GC1"}));
}

TEST_F(TransferPolicyTest, MoveDeletesExactlyTheWrittenCaches) {
    insert_cache(source(), "GC2");
    insert_log(source(), "L2", "GC2");
    insert_cache(source(), "GC3");
    const fs::path target = make_target("ziel");
    {
        auto c = open(target);
        insert_cache(c, "GC2");
    }
    // GC2 is already in the target and is skipped, and GC9 is not in the source and appears in no
    // counter. GC1 and GC3 are written, and only those two are deleted.
    const Json r = transfer(request({"GC1", "GC2", "GC3", "GC9"}, target.string(), nullptr, "move", "skip"));
    EXPECT_EQ(r["copied"], 2);
    EXPECT_EQ(r["skipped"], 1);
    EXPECT_EQ(r["deletedFromSource"], 2);
    EXPECT_EQ(text(source_path(), "SELECT group_concat(gc_code) FROM caches"), "GC2");
    // L2 stays with the skipped GC2, while L1 and the waypoint WP1 leave together with GC1.
    EXPECT_EQ(count(source_path(), "SELECT COUNT(*) FROM cache_logs"), 1);
    EXPECT_EQ(count(source_path(), "SELECT COUNT(*) FROM waypoints"), 0);
    EXPECT_EQ(count(target, "SELECT COUNT(*) FROM caches"), 3);
}

// The command answers before the target's connection closes; the close then
// copies the write's log into the file, and the target is free again.
TEST_F(TransferPolicyTest, TheTargetClosesAfterTheAnswerWithItsLogCopiedIntoTheFile) {
    const fs::path target = databases() / "funde.db";
    EXPECT_EQ(transfer(request({"GC1"}, nullptr, "funde"))["copied"], 1);
    // Waits at most 500 times 10 ms, about five seconds, and ends as soon as the connection is
    // closed.
    for (int i = 0; i < 500 && db::is_collection_held_open(target); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(db::is_collection_held_open(target)) << "the target's connection was never closed";
    // SQLite removes the -wal file when the last connection closes after copying its content, so
    // its absence shows that the copy took place.
    EXPECT_FALSE(fs::exists(target.string() + "-wal")) << "the log was not copied into the file";
    // The file alone holds the copy.
    const fs::path alone = databases() / "allein.db";
    // Only the main file is copied. Rows still held in a log beside it would be missing from the
    // copy.
    fs::copy_file(target, alone);
    EXPECT_EQ(text(alone, "SELECT gc_code || ' ' || name FROM caches"), "GC1 Quelle-Name");
    EXPECT_EQ(count(alone, "SELECT COUNT(*) FROM cache_logs"), 1);
    t.ok("delete_database", {{"path", target.string()}});
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace sorvane::imports::test
