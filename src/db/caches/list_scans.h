#pragma once
// The pieces of the cache list that its two ways of reading share (all on the
// one connection, or the scans at the same time on readers of one state): the
// scans with their texts, the list order, the extras by list position, and
// the batches of copied rows handed from a thread stepping SQLite to the
// threads that build the list. Internal to the list.
#include "db/caches/cache_record.h"
#include "db/caches/cache_rows.h"
#include "db/caches/column_reading.h"
#include "db/caches/copied_rows.h"
#include "db/caches/log_summary.h"
#include "db/caches/row_scan.h"
#include "util/handoff_queue.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvane::caches::list_scans {

constexpr const char* kListOrderQuery = "SELECT gc_code, id FROM caches ORDER BY gc_code ASC";
constexpr const char* kWaypointCountQuery = "SELECT parent_gc_code, COUNT(*) FROM waypoints GROUP BY parent_gc_code";
constexpr const char* kLogSummaryQuery =
    "SELECT gc_code, log_date, log_type, finder FROM cache_logs ORDER BY gc_code ASC, log_date DESC, id DESC";
constexpr const char* kAttributeQuery = "SELECT gc_code, attribute_id, inc FROM cache_attributes";

constexpr size_t kNoPosition = static_cast<size_t>(-1);

// The scans of the list, in the order their failures rank: one read on the
// one connection steps them in this order. Their texts: one for preparing,
// one for a failure of the first step, one for a later row.
enum class Scan { ListOrder, WaypointCounts, LogSummaries, Attributes, CacheRows };

constexpr ScanTexts kListOrderTexts{"Fehler beim Laden der Caches: {}", "Fehler beim Auslesen der Caches: {}",
                                    "Zeilenfehler: {}"};
constexpr ScanTexts kWaypointTexts{"Fehler beim Zählen der Wegpunkte: {}", "{}",
                                   "Fehler beim Zählen der Wegpunkte: {}"};
constexpr ScanTexts kLogTexts{"Fehler beim Laden der Log-Übersicht: {}", "{}",
                              "Fehler beim Laden der Log-Übersicht: {}"};
constexpr ScanTexts kAttributeTexts{"Fehler beim Laden der Attribut-Übersicht: {}",
                                    "Fehler beim Auslesen der Attribut-Übersicht: {}", "Attribut-Zeilenfehler: {}"};
constexpr ScanTexts kCacheRowTexts{"Fehler beim Laden der Caches: {}", "Fehler beim Auslesen der Caches: {}",
                                   "Zeilenfehler: {}"};

inline const ScanTexts& texts_of(Scan scan) {
    switch (scan) {
        case Scan::ListOrder: return kListOrderTexts;
        case Scan::WaypointCounts: return kWaypointTexts;
        case Scan::LogSummaries: return kLogTexts;
        case Scan::Attributes: return kAttributeTexts;
        case Scan::CacheRows: break;
    }
    return kCacheRowTexts;
}

inline const char* sql_of(Scan scan) {
    switch (scan) {
        case Scan::ListOrder: return kListOrderQuery;
        case Scan::WaypointCounts: return kWaypointCountQuery;
        case Scan::LogSummaries: return kLogSummaryQuery;
        case Scan::Attributes: return kAttributeQuery;
        case Scan::CacheRows: break;
    }
    return kCacheListQuery;
}

inline bool first_step(db::Statement& st, const ScanTexts& texts) {
    try {
        return st.step();
    } catch (const db::SqliteError& e) {
        fail_with(texts.first_step, e);
    }
}

// Every code in list order (byte order, as "ORDER BY gc_code"; codes are
// unique) with its row id, from an index-only scan. The rows themselves are
// then read in stored order and put in place by their id, so no row is looked
// up through the code index and nothing needs sorting.
struct ListOrder {
    std::vector<std::string> codes;
    std::vector<std::pair<int64_t, uint32_t>> positions_by_id;  // sorted by id once complete

    template <class Row>
    void take(const Row& row) {
        positions_by_id.emplace_back(read_integer(row, 1), static_cast<uint32_t>(codes.size()));
        codes.emplace_back(read_text_view(row, 0));
    }
    void complete() { std::sort(positions_by_id.begin(), positions_by_id.end()); }
};

// The position of a code in the list, through a hash table of the codes that
// several threads may ask at once, each through a cursor of its own.
class CodePositions {
public:
    explicit CodePositions(const std::vector<std::string>& codes) : codes_(codes) {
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

    // The rows of one cache come one after another, and the ordered scans meet
    // the codes in list order, so the last position and the next one are tried
    // first; otherwise (the attributes come in stored order) the hash table
    // answers with one or two probes where a binary search would touch some
    // seventeen codes scattered over memory.
    class Cursor {
    public:
        explicit Cursor(const CodePositions& table) : t_(table) {}
        size_t find(std::string_view code) {
            const auto& codes = t_.codes_;
            const size_t n = codes.size();
            if (last_ < n && codes[last_] == code) return last_;
            if (last_ + 1 < n && codes[last_ + 1] == code) return ++last_;
            for (size_t slot = std::hash<std::string_view>{}(code) & t_.mask_; t_.slots_[slot] != kEmpty;
                 slot = (slot + 1) & t_.mask_) {
                if (codes[t_.slots_[slot]] == code) return last_ = t_.slots_[slot];
            }
            return kNoPosition;
        }

    private:
        const CodePositions& t_;
        size_t last_ = kNoPosition;
    };

private:
    static constexpr uint32_t kEmpty = static_cast<uint32_t>(-1);
    const std::vector<std::string>& codes_;
    std::vector<uint32_t> slots_;
    size_t mask_ = 0;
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

// Caches carry about a dozen attributes; one allocation of this size covers most.
constexpr size_t kAttributesAhead = 16;

// The extras of every list position; rows of codes without a cache belong to
// none. Each extras scan writes only its own field of the extras, so the three
// may fill them at the same time, each with a cursor of its own.
struct ExtrasByPosition {
    explicit ExtrasByPosition(const ListOrder& order) : positions(order.codes), extras(order.codes.size()) {}

    // Takes one row of an extras scan (never the list order or the cache rows).
    template <class Row>
    void take(Scan scan, const Row& row, CodePositions::Cursor& cursor) {
        CacheExtras* e = at(cursor, read_text_view(row, 0));
        switch (scan) {
            case Scan::WaypointCounts: {
                auto count = static_cast<uint64_t>(read_integer(row, 1));
                if (e) e->waypoint_count = count;
                break;
            }
            case Scan::LogSummaries: {
                auto date = read_text_view(row, 1);
                auto type = read_text_view(row, 2);
                auto finder = read_text_view(row, 3);
                if (!e) return;
                if (!e->summary) e->summary.emplace();
                tally_log(*e->summary, date, type, finder);
                break;
            }
            case Scan::Attributes: {
                AttributeRef ref{read_integer(row, 1), read_integer(row, 2) != 0};
                if (!e) return;
                if (e->attributes.empty()) e->attributes.reserve(kAttributesAhead);
                e->attributes.push_back(ref);
                break;
            }
            case Scan::ListOrder:
            case Scan::CacheRows: break;
        }
    }

    CodePositions positions;
    std::vector<CacheExtras> extras;

private:
    CacheExtras* at(CodePositions::Cursor& cursor, std::string_view code) {
        size_t i = cursor.find(code);
        return i == kNoPosition ? nullptr : &extras[i];
    }
};

// Sets every field that the row does not give, so that a record read before
// carries nothing over.
inline void attach_extras(CacheRecord& record, CacheExtras&& extras) {
    record.waypoint_count = extras.waypoint_count;
    record.attributes = std::move(extras.attributes);
    record.attribute_count = record.attributes.size();
    attach_log_summary(record, extras.summary ? std::move(*extras.summary) : LogSummary{});
}

// Cache rows completed with their extras and handed to the sink in one slot
// of it: sink.put(slot, position, record), the sink may take the record's
// contents; the next row is read into the same record.
template <class Sink>
class CacheRowTaker {
public:
    CacheRowTaker(const ListOrder& order, ExtrasByPosition& extras, Sink& sink, size_t slot)
        : by_id_(order.positions_by_id), extras_(extras), sink_(sink), slot_(slot) {}

    void take(const CopiedRow& row) {
        read_cache_row_into(row, record_);
        size_t at = by_id_.find(record_.id);
        if (at == kNoPosition) return;
        attach_extras(record_, std::move(extras_.extras[at]));
        sink_.put(slot_, at, record_);
    }

private:
    PositionById by_id_;
    ExtrasByPosition& extras_;
    Sink& sink_;
    size_t slot_;
    CacheRecord record_;
};

// Rows of one scan handed from the thread stepping SQLite to one that builds
// the list; `seq` counts the batches of a read in the order they were sent.
// `failure`, when set, ends the scans after these rows.
struct ScanBatch {
    Scan scan = Scan::ListOrder;
    bool last = false;  // the scan's last rows
    uint64_t seq = 0;
    std::vector<std::string> names;
    CopiedRows rows;
    std::exception_ptr failure;
};

// About this many bytes of copied values per batch: the batches are used again
// rather than allocated anew, and their number bounds how far the stepping
// thread runs ahead of the builders.
constexpr size_t kBatchBytes = 256 * 1024;
constexpr size_t kBatchRows = 2048;

// The stepping side of a batch pipe gave up: the building side stopped.
struct BuildingStopped {};

// Batches from one stepping thread to one or more building threads. A
// building thread that stops (a refused row) drops the batches still waiting,
// which all come after the one it refused.
class BatchPipe {
public:
    explicit BatchPipe(size_t batches) : batches_(batches), full_(batches), used_(batches) {}

    // Stepping side.
    std::unique_ptr<ScanBatch> fresh() {
        if (made_ < batches_) {
            ++made_;
            return std::make_unique<ScanBatch>();
        }
        auto batch = used_.pop();
        if (!batch) throw BuildingStopped{};
        return std::move(*batch);
    }
    void send(std::unique_ptr<ScanBatch> batch) {
        batch->seq = sent_++;
        if (!full_.push(std::move(batch))) throw BuildingStopped{};
    }
    void close() { full_.close(); }

    // Building side.
    std::optional<std::unique_ptr<ScanBatch>> next() { return full_.pop(); }
    void give_back(std::unique_ptr<ScanBatch> batch) { used_.push(std::move(batch)); }
    void stop() {
        full_.cancel();
        used_.close();
    }

private:
    size_t batches_;
    HandoffQueue<std::unique_ptr<ScanBatch>> full_, used_;
    size_t made_ = 0;
    uint64_t sent_ = 0;
};

// Copies the rows of a statement into batches of its scan, from the row it
// stands on (when `has_row`) to the end.
inline void send_rows(db::Statement& st, bool has_row, Scan scan, BatchPipe& pipe) {
    const auto names = column_names_of(st);
    auto batch = pipe.fresh();
    auto begin = [&] {
        batch->scan = scan;
        batch->last = false;
        batch->failure = nullptr;
        batch->names = names;
        batch->rows.reset(&batch->names);
    };
    begin();
    try {
        while (has_row) {
            batch->rows.append(st);
            if (batch->rows.bytes() >= kBatchBytes || batch->rows.size() >= kBatchRows) {
                pipe.send(std::move(batch));
                batch = pipe.fresh();
                begin();
            }
            has_row = st.step();
        }
    } catch (const db::SqliteError& e) {
        fail_with(texts_of(scan).row, e);
    }
    batch->last = true;
    pipe.send(std::move(batch));
}

// Sends a failure of the stepping side after the rows sent before it, so that
// a row the building side refuses first still decides the text.
inline void send_failure(BatchPipe& pipe, std::exception_ptr failure) {
    try {
        auto batch = pipe.fresh();
        batch->rows.reset(nullptr);
        batch->last = false;
        batch->failure = std::move(failure);
        pipe.send(std::move(batch));
    } catch (const BuildingStopped&) {
    }
}

}  // namespace sorvane::caches::list_scans
