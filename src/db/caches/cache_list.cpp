#include "db/caches/cache_list.h"

#include "db/caches/cache_rows.h"
#include "db/caches/column_reading.h"
#include "db/caches/log_summary.h"
#include "db/caches/row_scan.h"

#include <optional>
#include <string_view>
#include <unordered_map>

namespace sorvane::caches {

namespace {

constexpr const char* kWaypointCountQuery = "SELECT parent_gc_code, COUNT(*) FROM waypoints GROUP BY parent_gc_code";
constexpr const char* kLogSummaryQuery =
    "SELECT gc_code, log_date, log_type, finder FROM cache_logs ORDER BY gc_code ASC, log_date DESC, id DESC";
constexpr const char* kAttributeQuery = "SELECT gc_code, attribute_id, inc FROM cache_attributes";

constexpr size_t kNoRecord = static_cast<size_t>(-1);

// Finds a record's position by its exact code. Rows of one cache usually come
// one after another, so the last answer is tried before the hash.
class RecordIndex {
public:
    explicit RecordIndex(const std::vector<CacheRecord>& records) {
        by_code_.reserve(records.size());
        for (size_t i = 0; i < records.size(); ++i) by_code_.emplace(records[i].gc_code, i);
    }

    size_t find(std::string_view code) {
        if (last_ != kNoRecord && code == last_code_) return last_;
        auto it = by_code_.find(code);
        last_ = it == by_code_.end() ? kNoRecord : it->second;
        last_code_.assign(code);
        return last_;
    }

private:
    std::unordered_map<std::string_view, size_t> by_code_;  // views into the records' codes
    std::string last_code_;
    size_t last_ = kNoRecord;
};

std::vector<CacheRecord> read_cache_rows(db::Connection& conn) {
    auto st = prepare_or_fail(conn, kCacheListQuery, "Fehler beim Laden der Caches: {}");
    std::vector<CacheRecord> records;
    scan_rows(st, {"", "Fehler beim Auslesen der Caches: {}", "Zeilenfehler: {}"},
              [&](const db::Statement& row) { records.push_back(read_cache_row(row)); });
    return records;
}

// A row that cannot be read fails the list: leaving it out would answer a
// wrong count without telling anyone.
void attach_waypoint_counts(db::Connection& conn, std::vector<CacheRecord>& records, RecordIndex& index) {
    const char* text = "Fehler beim Zählen der Wegpunkte: {}";
    auto st = prepare_or_fail(conn, kWaypointCountQuery, text);
    scan_rows(st, {text, "{}", text}, [&](const db::Statement& row) {
        size_t i = index.find(read_text_view(row, 0));
        int64_t count = read_integer(row, 1);
        if (i != kNoRecord) records[i].waypoint_count = static_cast<uint64_t>(count);
    });
}

// Summaries by record position; empty where a cache has no logs.
std::vector<std::optional<LogSummary>> tally_log_summaries(db::Connection& conn, size_t record_count,
                                                           RecordIndex& index) {
    const char* text = "Fehler beim Laden der Log-Übersicht: {}";
    auto st = prepare_or_fail(conn, kLogSummaryQuery, text);
    std::vector<std::optional<LogSummary>> summaries(record_count);
    scan_rows(st, {text, "{}", text}, [&](const db::Statement& row) {
        size_t i = index.find(read_text_view(row, 0));
        auto date = read_text_view(row, 1);
        auto type = read_text_view(row, 2);
        auto finder = read_text_view(row, 3);
        if (i == kNoRecord) return;
        if (!summaries[i]) summaries[i].emplace();
        tally_log(*summaries[i], date, type, finder);
    });
    return summaries;
}

void attach_attributes(db::Connection& conn, std::vector<CacheRecord>& records, RecordIndex& index) {
    auto st = prepare_or_fail(conn, kAttributeQuery, "Fehler beim Laden der Attribut-Übersicht: {}");
    scan_rows(st, {"", "Fehler beim Auslesen der Attribut-Übersicht: {}", "Attribut-Zeilenfehler: {}"},
              [&](const db::Statement& row) {
                  size_t i = index.find(read_text_view(row, 0));
                  AttributeRef ref{read_integer(row, 1), read_integer(row, 2) != 0};
                  if (i != kNoRecord) records[i].attributes.push_back(ref);
              });
    for (auto& r : records) r.attribute_count = r.attributes.size();
}

}  // namespace

std::vector<CacheRecord> load_all_caches(AppStateInner& state) { return load_all_caches(state.connection.get()); }

std::vector<CacheRecord> load_all_caches(db::Connection* conn) {
    if (!conn) return {};
    auto records = read_cache_rows(*conn);
    RecordIndex index(records);
    attach_waypoint_counts(*conn, records, index);
    auto summaries = tally_log_summaries(*conn, records.size(), index);
    attach_attributes(*conn, records, index);
    // After the attributes: the needs-maintenance attribute completes the flag.
    for (size_t i = 0; i < records.size(); ++i) {
        if (summaries[i]) attach_log_summary(records[i], std::move(*summaries[i]));
        else apply_needs_maintenance_attribute(records[i]);
    }
    return records;
}

}  // namespace sorvane::caches
