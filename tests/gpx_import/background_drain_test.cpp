// The description index drained in the background after an import: the
// import answers first, the drainer indexes what it queued on a connection of
// its own, stops when the collection goes away, and takes turns with edits,
// macro runs and other imports; the readers of the index answer as before.
#include "db/fts/description_drainer.h"
#include "gpx_text.h"
#include "import_fixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace sorvane::gpx::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using fts::DescriptionDrainer;

// Caches GCD{first} …; every third has "Reflektor" in its long description.
std::string described_caches(int n, int first = 1) {
    std::string body;
    for (int i = first; i < first + n; ++i) {
        CacheText cache{.code = "GCD" + std::to_string(i)};
        cache.long_description = "&lt;p&gt;Cache " + std::to_string(i) + (i % 3 == 0 ? " mit Reflektor" : " am Wald") +
                                 "&lt;/p&gt;";
        body += cache_wpt(cache);
    }
    return gpx_document(body);
}

class BackgroundDrainTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        drainer().set_pace({.start_delay = 0ms});
    }
    DescriptionDrainer& drainer() { return fts::description_drainer(t.app()); }
    int64_t pending() { return count("SELECT COUNT(*) FROM cache_desc_pending"); }
    fs::path active_path() { return t.app().state().lock()->config.active_db.value(); }

    // Transactions of one cache each with a pause after them: a drain of a
    // few hundred caches then lasts long enough to act on while it runs.
    void slow_pace() { drainer().set_pace({.budget = 0ms, .batch_rows = 1, .pause = 5ms, .start_delay = 0ms}); }

    std::vector<bool> state_events() {
        std::vector<bool> out;
        for (const auto& e : t.host().events_named("search-index-state")) out.push_back(e.payload.at("building").get<bool>());
        return out;
    }

    static Json rule(const std::string& field, const std::string& op, const std::string& term, const std::string& comb = "and") {
        return Json{{"field", field}, {"operator", op}, {"term", term}, {"combinator", comb}};
    }
    Json match(const Json& groups) { return t.ok("match_description_rules", {{"groups", groups}}); }
    Json macro(const std::string& code) {
        return t.ok("run_macro", Json{{"code", code},
                                      {"dryRun", false},
                                      {"filteredGcCodes", Json::array()},
                                      {"selectedGcCodes", Json::array()}});
    }
};

TEST_F(BackgroundDrainTest, TheImportAnswersWithTheQueueFullAndTheDrainerIndexesItAfterwards) {
    const std::string file = write_file("d.gpx", described_caches(30));
    t.host().clear_events();
    std::optional<DescriptionDrainer::Hold> held(drainer());
    const Json summary = import({file});
    EXPECT_EQ(summary["imported"], 30);
    EXPECT_EQ(pending(), 30) << "the import waited for the index";
    EXPECT_EQ(t.ok("get_search_index_state")["building"], true);
    for (const auto& e : t.host().events_named("transfer-progress"))
        EXPECT_NE(e.payload.at("stage"), "indexing") << "the index is no longer a stage of the import";

    held.reset();
    drainer().wait_idle();
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_fts"), 30);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_fts WHERE long_plain = ' cache 3 mit reflektor '"), 1);
    EXPECT_EQ(t.ok("get_search_index_state")["building"], false);
    EXPECT_THAT(state_events(), ElementsAre(true, false));
}

TEST_F(BackgroundDrainTest, AnImportThatQueuesNothingStartsNoDrain) {
    import({write_file("d.gpx", described_caches(3))});
    drainer().wait_idle();
    t.host().clear_events();
    t.ok("set_cache_user_flag", {{"gcCode", "GCD1"}, {"userFlag", true}});
    import({});
    EXPECT_FALSE(drainer().building());
    EXPECT_THAT(state_events(), ElementsAre());
}

TEST_F(BackgroundDrainTest, ADrainLeftBehindStartsWhenTheProgramStartsAgain) {
    const fs::path data_dir = t.data_dir();
    {
        const DescriptionDrainer::Hold held(drainer());
        import({write_file("d.gpx", described_caches(40))});
        drainer().stop();  // as a close of the program does
    }
    EXPECT_EQ(pending(), 40);
    sorvane::testing::TestApp again(data_dir);
    fts::description_drainer(again.app()).wait_idle();
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_pending"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_fts"), 40);
}

// Rule answers and the macro search while the descriptions are still queued
// (the reader drains first) equal those after the background drain.
TEST_F(BackgroundDrainTest, RulesAndTheMacroSearchAnswerTheSameBeforeAndAfterTheDrain) {
    const std::string file = write_file("d.gpx", described_caches(60));
    const Json rule_sets[] = {
        Json::array({Json{{"combinator", "and"}, {"rules", {rule("long", "contains", "Reflektor")}}}}),
        Json::array({Json{{"combinator", "and"}, {"rules", {rule("both", "notContains", "wald")}}}}),
        Json::array({Json{{"combinator", "and"}, {"rules", {rule("long", "contains", "3 "), rule("long", "contains", "ek", "or")}}}}),
        Json::array({Json{{"combinator", "and"}, {"rules", {rule("short", "contains", "Reflektor")}}}}),
    };
    const std::string search = "print(search_description_any([\"reflektor\", \"e 1\"]));";

    std::vector<Json> before;
    std::string macro_before;
    {
        const DescriptionDrainer::Hold held(drainer());
        import({file});
        ASSERT_EQ(pending(), 60);
        macro_before = macro(search)["output"].dump();
        for (const Json& groups : rule_sets) before.push_back(match(groups));
    }
    // The same collection anew, indexed by the drainer alone.
    t.ok("create_database", {{"name", "U"}});
    import({file});
    drainer().wait_idle();
    ASSERT_EQ(pending(), 0);
    for (std::size_t i = 0; i < std::size(rule_sets); ++i) EXPECT_EQ(match(rule_sets[i]), before[i]) << i;
    EXPECT_EQ(macro(search)["output"].dump(), macro_before);
    EXPECT_EQ(before[0].size(), 20u);
    EXPECT_EQ(before[1].size(), 20u);
    EXPECT_EQ(before[3], Json::array());
}

TEST_F(BackgroundDrainTest, ASwitchStopsTheDrainAndReopeningFinishesIt) {
    slow_pace();
    import({write_file("d.gpx", described_caches(400))});
    const fs::path first = active_path();
    ASSERT_TRUE(drainer().building());
    std::this_thread::sleep_for(30ms);
    t.ok("create_database", {{"name", "U"}});
    EXPECT_FALSE(drainer().building()) << "the drain of the closed collection still runs";
    int64_t left = 0;
    {
        db::Connection other = db::Connection::open(first);
        left = other.query_int("SELECT COUNT(*) FROM cache_desc_pending").value();
    }
    EXPECT_GT(left, 0) << "the queue of the closed collection is gone";
    EXPECT_LT(left, 400) << "the drain had not begun";

    drainer().set_pace({.start_delay = 0ms});
    t.ok("open_database", {{"path", first.string()}});
    drainer().wait_idle();
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_fts"), 400);
    const std::vector<bool> events = state_events();
    ASSERT_FALSE(events.empty());
    EXPECT_FALSE(events.back());
}

// A close, a delete and a backup of the collection being drained go through
// (its connection would refuse the delete) and leave it whole.
TEST_F(BackgroundDrainTest, DeleteAndBackupOfTheDrainedCollectionGoThrough) {
    slow_pace();
    import({write_file("d.gpx", described_caches(300))});
    // The import's checkpoint holds its own lease on the file for a moment
    // after the answer (a delete meanwhile is refused, as before).
    std::this_thread::sleep_for(300ms);
    const fs::path drained = active_path();
    ASSERT_TRUE(drainer().building());
    const fs::path copy = files / "Kopie.db";
    t.ok("backup_database", {{"sourcePath", drained.string()}, {"targetPath", copy.string()}});
    EXPECT_TRUE(drainer().building()) << "the drain goes on after the backup";
    {
        db::Connection c = db::Connection::open(copy);
        EXPECT_EQ(c.query_int("SELECT COUNT(*) FROM caches"), 300);
        EXPECT_EQ(c.query_int("SELECT COUNT(*) FROM caches c WHERE (SELECT COUNT(*) FROM cache_desc_fts f WHERE f.rowid = c.id) + "
                              "(SELECT COUNT(*) FROM cache_desc_pending p WHERE p.cache_id = c.id) <> 1"),
                  0)
            << "every cache of the copy is indexed or queued";
    }
    t.ok("delete_database", {{"path", drained.string()}});
    EXPECT_FALSE(fs::exists(drained));
    EXPECT_FALSE(drainer().building());
}

// Edits, macro runs that read before they write, and a second import while
// the drain runs: none of them meets a locked database. (A macro run that
// commits indexes the whole queue itself, so the dry runs come first.)
TEST_F(BackgroundDrainTest, EditsMacroRunsAndImportsInterleaveWithTheDrain) {
    drainer().set_pace({.budget = 0ms, .batch_rows = 1, .pause = 2ms, .start_delay = 0ms});
    import({write_file("d.gpx", described_caches(1500))});
    const std::string second = write_file("e.gpx", described_caches(200, 5001));
    const auto change = [](const std::string& code) {
        return "let c = get_cache(\"" + code + "\"); sleep(5); set_long_description(\"" + code +
               "\", \"geändert \" + c.name);";
    };
    // The import's own truncating checkpoint, just after its answer, holds the
    // write lock for a moment of its own (a macro run meeting it fails as it
    // did before the drain left the import); the drain alone is under test.
    std::this_thread::sleep_for(300ms);
    int rounds = 0;
    while (drainer().building() && rounds < 30) {
        ++rounds;
        const std::string code = "GCD" + std::to_string(rounds);
        t.ok("set_cache_user_flag", {{"gcCode", code}, {"userFlag", rounds % 2 == 0}});
        t.ok("set_cache_personal_note", {{"gcCode", code}, {"personalNote", "Notiz " + std::to_string(rounds)}});
        const Json dry = t.ok("run_macro", Json{{"code", change(code)},
                                                {"dryRun", true},
                                                {"filteredGcCodes", Json::array()},
                                                {"selectedGcCodes", Json::array()}});
        EXPECT_EQ(dry["success"], true) << "round " << rounds << ": " << dry.dump();
        if (rounds == 3) {
            EXPECT_EQ(import({second})["imported"], 200);
            std::this_thread::sleep_for(300ms);  // its checkpoint, as above
        }
    }
    ASSERT_GE(rounds, 5) << "the drain ended before the edits began";
    ASSERT_TRUE(drainer().building());
    const Json run = macro(change("GCD1") + " print(search_description(\"geändert\"));");
    EXPECT_EQ(run["success"], true) << run.dump();
    EXPECT_EQ(run["output"], Json::array({"[\"GCD1\"]"}));
    drainer().wait_idle();
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_fts"), 1700);
    EXPECT_EQ(count("SELECT COUNT(*) FROM caches WHERE personal_note LIKE 'Notiz %'"), rounds);
    EXPECT_EQ(error_log_entries("index.drain"), 0);
}

}  // namespace
}  // namespace sorvane::gpx::test
