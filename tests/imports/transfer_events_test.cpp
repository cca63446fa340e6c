// The progress a transfer reports, the housekeeping entry that reports none,
// and the recent list afterwards.
#include "transfer_fixture.h"

#include "core/app_state.h"
#include "core/user_error.h"
#include "imports/transfer.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace sorvane::imports::test {
namespace {

using ::testing::ElementsAre;

// The source holds GC1 and GC2 and the target is empty, so a test knows beforehand how many caches
// each stage has to count.
class TransferEventsTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        for (const char* code : {"GC1", "GC2"}) insert_cache(source(), code);
        target = make_target("ziel");
        // Drops whatever events the setup raised, so that `progress` sees the transfer's own.
        t.host().clear_events();
    }
    // The boundary events (those the throttle never drops).
    std::vector<std::string> progress() {
        std::vector<std::string> lines;
        for (const auto& e : t.host().events_named("transfer-progress")) {
            const Json& p = e.payload;
            EXPECT_EQ(p["kind"], "export");
            EXPECT_TRUE(p["fileIndex"].is_null() && p["fileTotal"].is_null());
            const auto current = p["current"].get<uint64_t>(), total = p["total"].get<uint64_t>();
            // Keeps the start and the end of a stage: of 0/3, 1/3 and 3/3 the middle one is
            // dropped, while 0/0 stays because its current is 0. The steps between depend on
            // timing and cannot be expected exactly.
            if (current != 0 && current < total) continue;
            lines.push_back(fmt::format("{} {}/{} {}", p["stage"].get<std::string>(), current, total,
                                        p["label"].get<std::string>()));
        }
        return lines;
    }
    // Calls the function directly instead of going through the command, and holds the state lock
    // until the result has been turned into JSON.
    Json housekeeping(const TransferCachesRequest& req) {
        auto state = t.app().state().lock();
        return transfer_result_to_json(transfer_caches_for_housekeeping(*state, req));
    }
    fs::path target;
};

TEST_F(TransferEventsTest, CopyAndMoveReportTheirStages) {
    // GC9 is not in the source, so loading counts the three requested codes but saving only the
    // two that were found. Indexing has no total and reports 0/0.
    transfer(request({"GC1", "GC9", "GC2"}, target.string(), nullptr));
    EXPECT_THAT(progress(), ElementsAre("loading 0/3 ziel", "loading 3/3 ziel", "saving 0/2 ziel", "saving 2/2 ziel",
                                        "indexing 0/0 ziel"));
    // Without this the second list would begin with the events of the copy.
    t.host().clear_events();
    // The caches are still in the source because the first transfer only copied them. A move adds
    // the finalizing stage, which reports its start and has no 2/2 event after it.
    transfer(request({"GC1", "GC2"}, nullptr, "Neue Funde", "move"));
    EXPECT_THAT(progress(), ElementsAre("loading 0/2 Neue Funde", "loading 2/2 Neue Funde", "saving 0/2 Neue Funde",
                                        "saving 2/2 Neue Funde", "indexing 0/0 Neue Funde",
                                        "finalizing 0/2 Neue Funde"));
}

TEST_F(TransferEventsTest, ProgressLabelFollowsTheTargetChoice) {
    // A null argument leaves its optional field unset, which is different from setting it to an
    // empty text.
    const auto label = [](const Json& path, const Json& name) {
        TransferCachesRequest r;
        if (!path.is_null()) r.target_db_path = path.get<std::string>();
        if (!name.is_null()) r.new_target_db_name = name.get<std::string>();
        return transfer_progress_label(r);
    };
    // Only the last extension is cut off, so the dot inside "Funde.2024" survives, and a name that
    // merely begins with a dot is kept whole.
    EXPECT_EQ(label("/a/b/Funde.2024.db", nullptr), "Funde.2024");
    EXPECT_EQ(label("/a/b/.versteckt", nullptr), ".versteckt");
    // The path ends in a slash and so has no file name, and a blank name does not count either,
    // which leaves the general word.
    EXPECT_EQ(label("/a/b/", "  "), "Datenbank");
    EXPECT_EQ(label(nullptr, nullptr), "Datenbank");
    // A new name wins over a path and is shown as given, with its outer spaces.
    EXPECT_EQ(label("/a/x.db", " Neu "), " Neu ");
}

TEST_F(TransferEventsTest, HousekeepingAnswersAsTheCommandDoesWithoutEvents) {
    const fs::path second = make_target("ziel2");
    {
        // The inner block closes this connection before the transfer opens the same file.
        auto c = open(target);
        insert_cache(c, "GC2");
    }
    {
        auto c = open(second);
        insert_cache(c, "GC2");
    }
    // Same request, once through the command into `target`, once through the
    // housekeeping entry into `second` (after putting the source back).
    const TransferCachesRequest req{{"GC1", "GC2"}, target.string(), std::nullopt, "move", "overwrite"};
    Json by_command = transfer(request(req.gc_codes, target.string(), nullptr, "move", "overwrite"));
    // The move has just deleted both caches from the source. They are inserted again with the
    // values from the setup, so the second run starts from the same data.
    for (const char* code : {"GC1", "GC2"}) insert_cache(source(), code);
    t.host().clear_events();
    TransferCachesRequest hk = req;
    hk.target_db_path = second.string();
    Json by_housekeeping = housekeeping(hk);
    EXPECT_TRUE(t.host().events_named("transfer-progress").empty());
    EXPECT_EQ(by_housekeeping["targetName"], "ziel2");
    // Name and path must differ between the two targets. Everything else in the answers has to be
    // equal.
    for (auto* j : {&by_command, &by_housekeeping}) j->erase("targetName"), j->erase("targetPath");
    EXPECT_EQ(by_housekeeping, by_command);
    // The target already held GC2, so that one is updated while GC1 is copied. Both were written,
    // so both leave the source.
    EXPECT_EQ(by_command["updated"], 1);
    EXPECT_EQ(by_command["deletedFromSource"], 2);

    // Refusals carry the same texts.
    for (const auto& path : {source_path().string(), (databases() / "fehlt.db").string()}) {
        hk.target_db_path = path;
        const std::string by_cmd = refused(request(hk.gc_codes, path, nullptr, "move", "overwrite"));
        // The inner catch compares the text and throws again, so EXPECT_THROW still sees the
        // exception. A call that throws nothing fails here too, which a plain catch would miss.
        EXPECT_THROW(
            {
                try {
                    housekeeping(hk);
                } catch (const UserError& e) {
                    EXPECT_EQ(std::string(e.what()), by_cmd);
                    throw;
                }
            },
            UserError);
    }
    EXPECT_TRUE(t.host().events_named("transfer-progress").empty());
}

TEST_F(TransferEventsTest, RecentListPutsTheTargetSecondOnlyWhenItIsNotListed) {
    t.ok("open_database", {{"path", target.string()}});
    // Opening the source last makes it the active collection again and puts it ahead of the target
    // in the list.
    t.ok("open_database", {{"path", source_path().string()}});
    const fs::path unlisted = make_target("ungelistet");
    // A listed target leaves config.json byte for byte.
    const std::string config_before = file_bytes(t.data_dir() / "config.json");
    transfer(request({"GC1"}, target.string(), nullptr));
    EXPECT_EQ(file_bytes(t.data_dir() / "config.json"), config_before);

    transfer(request({"GC2"}, unlisted.string(), nullptr));
    const Json status = t.ok("get_db_status");
    // Stops the test here if the list is too short, before its entries are read by index. The
    // three expected are the source, the new target and "ziel".
    ASSERT_GE(status["recentDatabases"].size(), 3u);
    EXPECT_EQ(status["recentDatabases"][0]["path"], source_path().string());
    // The unlisted target goes in behind the active source, which keeps first place and stays
    // active.
    EXPECT_EQ(status["recentDatabases"][1]["path"], unlisted.string());
    EXPECT_EQ(status["activePath"], source_path().string());
}

}  // namespace
}  // namespace sorvane::imports::test
