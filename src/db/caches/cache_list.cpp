#include "db/caches/cache_list.h"

#include "db/caches/cache_json.h"
#include "db/caches/cache_rows.h"
#include "db/caches/column_reading.h"
#include "db/caches/log_summary.h"
#include "db/caches/json_text_writer.h"
#include "db/caches/row_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace sorvane::caches {

namespace {

constexpr const char* kListOrderQuery = "SELECT gc_code, id FROM caches ORDER BY gc_code ASC";
constexpr const char* kWaypointCountQuery = "SELECT parent_gc_code, COUNT(*) FROM waypoints GROUP BY parent_gc_code";
constexpr const char* kLogSummaryQuery =
    "SELECT gc_code, log_date, log_type, finder FROM cache_logs ORDER BY gc_code ASC, log_date DESC, id DESC";
constexpr const char* kAttributeQuery = "SELECT gc_code, attribute_id, inc FROM cache_attributes";

constexpr size_t kNoPosition = static_cast<size_t>(-1);
constexpr uint32_t kNoRow = static_cast<uint32_t>(-1);

// Every code in list order (byte order, as "ORDER BY gc_code"; codes are
// unique) with its row id, from an index-only scan. The rows themselves are
// then read in stored order and put in place by their id, so no row is looked
// up through the code index and nothing needs sorting.
struct ListOrder {
    std::vector<std::string> codes;
    std::vector<std::pair<int64_t, uint32_t>> positions_by_id;  // sorted by id
};

ListOrder read_list_order(db::Connection& conn) {
    auto st = prepare_or_fail(conn, kListOrderQuery, "Fehler beim Laden der Caches: {}");
    ListOrder order;
    scan_rows(st, {"", "Fehler beim Auslesen der Caches: {}", "Zeilenfehler: {}"}, [&](const db::Statement& row) {
        order.positions_by_id.emplace_back(read_integer(row, 1), static_cast<uint32_t>(order.codes.size()));
        order.codes.emplace_back(read_text_view(row, 0));
    });
    std::sort(order.positions_by_id.begin(), order.positions_by_id.end());
    return order;
}

// The position of a code in the list. The rows of one cache come one after
// another, and the ordered scans meet the codes in list order, so the last
// position and the next one are tried first; otherwise (the attributes come in
// stored order) a hash table answers with one or two probes where a binary
// search would touch some seventeen codes scattered over memory.
class PositionByCode {
public:
    explicit PositionByCode(const std::vector<std::string>& codes) : codes_(codes) {
        size_t size = 16;
        while (size < 2 * codes.size()) size *= 2;
        mask_ = size - 1;
        slots_.assign(size, kEmpty);
        for (size_t i = 0; i < codes.size(); ++i) {
            size_t slot = std::hash<std::string_view>{}(codes[i]) & mask_;
            while (slots_[slot] != kEmpty) slot = (slot + 1) & mask_;
            slots_[slot] = static_cast<uint32_t>(i);
        }
    }

    size_t find(std::string_view code) {
        const size_t n = codes_.size();
        if (last_ < n && codes_[last_] == code) return last_;
        if (last_ + 1 < n && codes_[last_ + 1] == code) return ++last_;
        for (size_t slot = std::hash<std::string_view>{}(code) & mask_; slots_[slot] != kEmpty;
             slot = (slot + 1) & mask_) {
            if (codes_[slots_[slot]] == code) return last_ = slots_[slot];
        }
        return kNoPosition;
    }

private:
    static constexpr uint32_t kEmpty = static_cast<uint32_t>(-1);
    const std::vector<std::string>& codes_;
    std::vector<uint32_t> slots_;
    size_t mask_ = 0;
    size_t last_ = kNoPosition;
};

// The list position of the row with this id; rows come in id order, so the
// next entry is tried first.
class PositionById {
public:
    explicit PositionById(const std::vector<std::pair<int64_t, uint32_t>>& by_id) : by_id_(by_id) {}

    size_t find(int64_t id) {
        if (next_ < by_id_.size() && by_id_[next_].first == id) return by_id_[next_++].second;
        auto it = std::lower_bound(by_id_.begin(), by_id_.end(), std::pair<int64_t, uint32_t>{id, 0});
        if (it == by_id_.end() || it->first != id) return kNoPosition;
        next_ = static_cast<size_t>(it - by_id_.begin()) + 1;
        return it->second;
    }

private:
    const std::vector<std::pair<int64_t, uint32_t>>& by_id_;
    size_t next_ = 0;
};

// What the three other tables give one cache.
struct CacheExtras {
    uint64_t waypoint_count = 0;
    std::optional<LogSummary> summary;
    std::vector<AttributeRef> attributes;
};

// The extras of every list position; rows of codes without a cache belong to none.
struct ExtrasByPosition {
    explicit ExtrasByPosition(const ListOrder& order) : positions(order.codes), extras(order.codes.size()) {}
    CacheExtras* at(std::string_view code) {
        size_t i = positions.find(code);
        return i == kNoPosition ? nullptr : &extras[i];
    }
    PositionByCode positions;
    std::vector<CacheExtras> extras;
};

// A row that cannot be read fails the list: leaving it out would answer a
// wrong count without telling anyone.
void collect_waypoint_counts(db::Connection& conn, ExtrasByPosition& extras) {
    const char* text = "Fehler beim Zählen der Wegpunkte: {}";
    auto st = prepare_or_fail(conn, kWaypointCountQuery, text);
    scan_rows(st, {text, "{}", text}, [&](const db::Statement& row) {
        auto* e = extras.at(read_text_view(row, 0));
        auto count = static_cast<uint64_t>(read_integer(row, 1));
        if (e) e->waypoint_count = count;
    });
}

void collect_log_summaries(db::Connection& conn, ExtrasByPosition& extras) {
    const char* text = "Fehler beim Laden der Log-Übersicht: {}";
    auto st = prepare_or_fail(conn, kLogSummaryQuery, text);
    scan_rows(st, {text, "{}", text}, [&](const db::Statement& row) {
        auto* e = extras.at(read_text_view(row, 0));
        auto date = read_text_view(row, 1);
        auto type = read_text_view(row, 2);
        auto finder = read_text_view(row, 3);
        if (!e) return;
        if (!e->summary) e->summary.emplace();
        tally_log(*e->summary, date, type, finder);
    });
}

// Caches carry about a dozen attributes; one allocation of this size covers most.
constexpr size_t kAttributesAhead = 16;

void collect_attributes(db::Connection& conn, ExtrasByPosition& extras) {
    auto st = prepare_or_fail(conn, kAttributeQuery, "Fehler beim Laden der Attribut-Übersicht: {}");
    scan_rows(st, {"", "Fehler beim Auslesen der Attribut-Übersicht: {}", "Attribut-Zeilenfehler: {}"},
              [&](const db::Statement& row) {
                  auto* e = extras.at(read_text_view(row, 0));
                  AttributeRef ref{read_integer(row, 1), read_integer(row, 2) != 0};
                  if (!e) return;
                  if (e->attributes.empty()) e->attributes.reserve(kAttributesAhead);
                  e->attributes.push_back(ref);
              });
}

// Sets every field that the row does not give, so that a record read before
// carries nothing over.
void attach_extras(CacheRecord& record, CacheExtras&& extras) {
    record.waypoint_count = extras.waypoint_count;
    record.attributes = std::move(extras.attributes);
    record.attribute_count = record.attributes.size();
    attach_log_summary(record, extras.summary ? std::move(*extras.summary) : LogSummary{});
}

// Hands every cache row, completed with its extras, to the sink: first
// sink.start(count), then sink.put(position, record) per row, positions
// counting in list order; the sink may take the record's contents, the next
// row is read into the same record. The list query is begun first, so its
// failures come before those of the other scans, and all of them read the same
// state of the file.
template <class Sink>
void scan_cache_list(db::Connection& conn, Sink& sink) {
    auto list = prepare_or_fail(conn, kCacheListQuery, "Fehler beim Laden der Caches: {}");
    bool has_row = false;
    try {
        has_row = list.step();
    } catch (const db::SqliteError& e) {
        fail_with("Fehler beim Auslesen der Caches: {}", e);
    }
    const ListOrder order = read_list_order(conn);
    ExtrasByPosition extras(order);
    collect_waypoint_counts(conn, extras);
    collect_log_summaries(conn, extras);
    collect_attributes(conn, extras);
    PositionById by_id(order.positions_by_id);
    sink.start(order.codes.size());
    CacheRecord record;
    try {
        while (has_row) {
            read_cache_row_into(list, record);
            size_t at = by_id.find(record.id);
            if (at != kNoPosition) {
                attach_extras(record, std::move(extras.extras[at]));
                sink.put(at, record);
            }
            has_row = list.step();
        }
    } catch (const db::SqliteError& e) {
        fail_with("Zeilenfehler: {}", e);
    }
}

// Records in stored order with their list positions. A position stays empty
// only if a row changed between the scans, which one read transaction rules
// out; it is skipped then.
struct RecordSink {
    CacheList list;
    void start(size_t count) {
        list.rows.reserve(count);
        list.row_at.assign(count, kNoRow);
    }
    void put(size_t at, CacheRecord& r) {
        list.row_at[at] = static_cast<uint32_t>(list.rows.size());
        list.rows.push_back(std::move(r));
    }
};

constexpr size_t kNoText = static_cast<size_t>(-1);

// Each record's JSON text written as its row is read, in stored order, with
// where each list position's text lies; joined in list order at the end.
struct TextSink {
    JsonTextWriter texts;
    std::vector<std::pair<size_t, size_t>> text_at;  // begin and end in `texts`, by list position

    void start(size_t count) {
        texts.reserve(count * kTypicalRecordBytes);
        text_at.assign(count, {kNoText, kNoText});
    }
    void put(size_t at, const CacheRecord& r) {
        const size_t begin = texts.size();
        serialize_cache_detail(texts, r);
        texts.start_next_value();
        text_at[at] = {begin, texts.size()};
    }
    // The JSON array of the records in list order; a position without a row is left out.
    std::string joined() const {
        const std::string_view all = texts.text();
        std::string out(2 + all.size() + text_at.size(), '\0');
        char* o = out.data();
        *o++ = '[';
        bool first = true;
        for (const auto& [begin, end] : text_at) {
            if (begin == kNoText) continue;
            if (!first) *o++ = ',';
            first = false;
            std::memcpy(o, all.data() + begin, end - begin);
            o += end - begin;
        }
        *o++ = ']';
        out.resize(static_cast<size_t>(o - out.data()));
        return out;
    }
};

}  // namespace

CacheList read_cache_list(db::Connection* conn) {
    if (!conn) return {};
    RecordSink sink;
    scan_cache_list(*conn, sink);
    std::erase(sink.list.row_at, kNoRow);
    return std::move(sink.list);
}

std::string read_cache_list_json_text(db::Connection* conn) {
    if (!conn) return "[]";
    TextSink sink;
    scan_cache_list(*conn, sink);
    return sink.joined();
}

std::vector<CacheRecord> load_all_caches(AppStateInner& state) { return load_all_caches(state.connection.get()); }

std::vector<CacheRecord> load_all_caches(db::Connection* conn) {
    CacheList list = read_cache_list(conn);
    std::vector<CacheRecord> records;
    records.reserve(list.row_at.size());
    for (uint32_t row : list.row_at) records.push_back(std::move(list.rows[row]));
    return records;
}

}  // namespace sorvane::caches
