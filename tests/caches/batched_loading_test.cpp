// The batched loaders of the exports and the transfer against the reading of
// one cache at a time that they replace, over a collection that crosses the
// batches and holds every case the reading tells apart: caches without and
// with many child rows, ties in every order, codes listed twice, unknown,
// or in another letter case, and rows that cannot be read.
#include "cache_fixture.h"
#include "one_by_one_loading.h"

#include "db/caches/cache_json.h"
#include "db/caches/full_caches.h"
#include "db/caches/keyed_batches.h"
#include "db/snapshot_readers.h"
#include "db/caches/transfer_rows.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <algorithm>
#include <random>

namespace sorvane::caches::test {
namespace {

// What the transfer read before: the cache row by the code as given (else in
// any letter case), then its children in the order of the code's index.
std::vector<caches::TransferCache> transfer_one_by_one(db::Connection& conn, const std::vector<std::string>& codes) {
    using caches::SqlRow;
    const auto rows = [&](const std::string& sql, const std::string& code) {
        auto st = conn.prepare(sql);
        st.bind(1, code);
        std::vector<SqlRow> out;
        while (st.step()) {
            SqlRow row;
            for (int i = 0; i < st.column_count(); ++i) {
                switch (st.column_type(i)) {
                    case SQLITE_NULL: row.emplace_back(); break;
                    case SQLITE_INTEGER: row.emplace_back(st.get_int(i)); break;
                    case SQLITE_FLOAT: row.emplace_back(st.get_double(i)); break;
                    default: row.emplace_back(st.get_text(i));
                }
            }
            out.push_back(std::move(row));
        }
        return out;
    };
    const std::string select = fmt::format("SELECT {} FROM caches WHERE gc_code = ?1", caches::kCacheColumns);
    std::vector<caches::TransferCache> out;
    for (const auto& code : codes) {
        auto found = rows(select, code);
        if (found.empty()) found = rows(select + " COLLATE NOCASE", code);
        if (found.empty()) continue;
        caches::TransferCache c;
        c.cache = found.front();
        const std::string stored = c.stored_code();
        c.waypoints = rows(fmt::format("SELECT {} FROM waypoints WHERE parent_gc_code = ?1", caches::kWaypointColumns), stored);
        c.attributes = rows(fmt::format("SELECT {} FROM cache_attributes WHERE gc_code = ?1", caches::kAttributeColumns), stored);
        c.logs = rows(fmt::format("SELECT {} FROM cache_logs WHERE gc_code = ?1", caches::kLogColumns), stored);
        out.push_back(std::move(c));
    }
    return out;
}

bool same_transfer_caches(const std::vector<caches::TransferCache>& a, const std::vector<caches::TransferCache>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].cache != b[i].cache || a[i].waypoints != b[i].waypoints || a[i].attributes != b[i].attributes ||
            a[i].logs != b[i].logs)
            return false;
    }
    return true;
}

class BatchedLoadingTest : public CacheStoreTest {
protected:
    // More caches than two batches hold; cache i has i % 7 logs (dates that
    // tie, so the row id decides), i % 5 attributes (two of one name), i % 4
    // waypoints (inserted against their code order) and full texts.
    static constexpr int kCaches = 2 * static_cast<int>(KeyedBatches::kKeysPerBatch) + 37;

    void SetUp() override {
        CacheStoreTest::SetUp();
        exec("BEGIN");
        for (int i = 0; i < kCaches; ++i) {
            const std::string code = fmt::format("GC{:05}", (i * 7919) % 100000);
            add_cache(code, fmt::format("Cache {}", i),
                      fmt::format("short_description = 'kurz {0}', long_description = '<p>lang {0}</p>', "
                                  "long_description_html = 1, encoded_hints = 'hint', user_flag = {1}, "
                                  "difficulty = {2}.5",
                                  i, i % 2, i % 5));
            codes.push_back(code);
            for (int l = 0; l < i % 7; ++l) {
                add_log(code, fmt::format("{}-L{}", code, l), fmt::format("2024-0{}-01", 1 + l % 3),
                        l % 3 == 0 ? "Didn't find it" : "Found it", fmt::format("finder {}", l));
            }
            for (int a = 0; a < i % 5; ++a) add_attribute(code, 40 - a, a % 2 == 0, a < 2 ? "Gleich" : fmt::format("A{}", a));
            for (int w = i % 4; w > 0; --w) add_waypoint(fmt::format("W{}{}", w, code.substr(2)), code);
        }
        add_cache("gc-klein");  // stored in lower case
        add_log("gc-klein", "klein-1", "2024-01-01", "Found it");
        add_log("GC-KLEIN", "verwaist-1", "2024-01-02", "Found it");  // a log of no cache
        exec("COMMIT");
        std::mt19937 shuffle(7);
        std::shuffle(codes.begin(), codes.end(), shuffle);
    }

    std::vector<std::string> codes;
};

TEST_F(BatchedLoadingTest, TheExportLoaderAnswersAsTheDetailLoadersCodeByCode) {
    // Unreadable rows: a cache column, an attribute, a log; each skips its cache.
    exec("UPDATE caches SET lat = 'north' WHERE gc_code = '" + codes[3] + "'");
    exec("UPDATE cache_attributes SET name = X'00' WHERE id = (SELECT MIN(id) FROM cache_attributes)");
    exec("UPDATE cache_logs SET log_type = X'01' WHERE id = (SELECT MAX(id) FROM cache_logs WHERE gc_code GLOB 'GC[0-9]*')");
    std::vector<std::string> listed = codes;
    listed.insert(listed.begin() + 5, {codes[10], "GC-KLEIN", "gc-klein", "GC99999X", codes[10]});
    listed.push_back(codes[0]);

    std::vector<size_t> progress;
    const auto batched = load_full_caches(conn(), listed, [&](size_t loaded) { progress.push_back(loaded); });
    const auto reference = load_one_by_one(conn(), listed);
    EXPECT_EQ(batched.size(), listed.size() - 5);  // the unknown code, the other case, three unreadable
    EXPECT_EQ(full_caches_text(batched), full_caches_text(reference));

    // The four tables read at the same time on readers of one state.
    auto readers = db::SnapshotReaders::open(conn().path(), 3);
    ASSERT_TRUE(readers);
    std::optional<db::Transaction> read;
    ASSERT_TRUE(readers->begin_on_one_state([&] {
        read.emplace(conn());
        conn().query_int("SELECT COUNT(*) FROM caches");
    }));
    EXPECT_EQ(full_caches_text(load_full_caches({&conn(), &readers->reader(0), &readers->reader(1), &readers->reader(2)}, listed)),
              full_caches_text(reference));
    read.reset();
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), listed.size());
    EXPECT_TRUE(load_full_caches(conn(), {}).empty());
}

TEST_F(BatchedLoadingTest, AnUnreadableWaypointFailsTheExportLoadForTheFirstListedCache) {
    // Two caches with a bad waypoint each, listed against their code order,
    // with texts that tell them apart.
    std::vector<std::string> bad;
    for (const auto& code : codes) {
        if (query_int("SELECT COUNT(*) FROM waypoints WHERE parent_gc_code = '" + code + "'") > 0) bad.push_back(code);
        if (bad.size() == 2) break;
    }
    ASSERT_EQ(bad.size(), 2u);
    std::sort(bad.begin(), bad.end());
    exec("UPDATE waypoints SET lat = 'x' WHERE parent_gc_code = '" + bad[0] + "'");
    exec("UPDATE waypoints SET name = X'02' WHERE parent_gc_code = '" + bad[1] + "'");
    const std::vector<std::string> listed{codes[0], bad[1], bad[0]};
    const auto failure = [&](auto load) -> std::string {
        try {
            load();
        } catch (const UserError& e) {
            return e.what();
        }
        return "no failure";
    };
    const std::string expected = failure([&] { load_one_by_one(conn(), listed); });
    EXPECT_NE(expected, "no failure");
    EXPECT_EQ(failure([&] { load_full_caches(conn(), listed); }), expected);
}

TEST_F(BatchedLoadingTest, TheTransferLoaderReadsTheRowsAsTheLookupsCodeByCode) {
    std::vector<std::string> listed = codes;
    listed.insert(listed.begin() + 2, {"GC-KLEIN", "GC99999X"});
    std::vector<size_t> progress;
    const auto batched = caches::load_transfer_caches(conn(), listed, [&](size_t done) { progress.push_back(done); });
    EXPECT_EQ(batched.size(), listed.size() - 1);
    const auto reference = transfer_one_by_one(conn(), listed);
    EXPECT_TRUE(same_transfer_caches(batched, reference));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), listed.size());
    // Inside a transaction of the caller the tables are read one after another.
    exec("BEGIN");
    EXPECT_TRUE(same_transfer_caches(caches::load_transfer_caches(conn(), listed, {}), reference));
    exec("ROLLBACK");
}

TEST_F(BatchedLoadingTest, AnUnreadableValueFailsTheTransferLoadNamingTheFirstListedCache) {
    // The cache with the bad log comes first in code order, last in the list.
    std::sort(codes.begin(), codes.end());
    auto with_logs = std::find_if(codes.begin() + 2, codes.end(), [&](const std::string& code) {
        return query_int("SELECT COUNT(*) FROM cache_logs WHERE gc_code = '" + code + "'") > 0;
    });
    ASSERT_LT(with_logs - codes.begin(), 900);
    exec("UPDATE caches SET name = X'03' WHERE gc_code = '" + codes[900] + "'");
    exec("UPDATE cache_logs SET text = X'04' WHERE gc_code = '" + *with_logs + "'");
    try {
        caches::load_transfer_caches(conn(), {codes[1], codes[900], *with_logs}, {});
        FAIL() << "loaded";
    } catch (const UserError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cache '" + codes[900] + "' konnte nicht gelesen werden: ", 0), 0u)
            << e.what();
    }
}

}  // namespace
}  // namespace sorvane::caches::test
