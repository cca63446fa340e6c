#include "db/caches/cache_list.h"

#include "db/caches/cache_json.h"
#include "db/caches/cache_rows.h"
#include "db/caches/column_reading.h"
#include "db/caches/log_summary.h"
#include "db/caches/json_text_writer.h"
#include "db/caches/row_scan.h"
#include "util/handoff_queue.h"
#include "util/parallel_parts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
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

// Caches carry about a dozen attributes; one allocation of this size covers most.
constexpr size_t kAttributesAhead = 16;

// Sets every field that the row does not give, so that a record read before
// carries nothing over.
void attach_extras(CacheRecord& record, CacheExtras&& extras) {
    record.waypoint_count = extras.waypoint_count;
    record.attributes = std::move(extras.attributes);
    record.attribute_count = record.attributes.size();
    attach_log_summary(record, extras.summary ? std::move(*extras.summary) : LogSummary{});
}

// The scans of the list, in the order they are stepped. Their texts: one for
// preparing, one for a failure of the first step, one for a later row.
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

const ScanTexts& texts_of(Scan scan) {
    switch (scan) {
        case Scan::ListOrder: return kListOrderTexts;
        case Scan::WaypointCounts: return kWaypointTexts;
        case Scan::LogSummaries: return kLogTexts;
        case Scan::Attributes: return kAttributeTexts;
        case Scan::CacheRows: break;
    }
    return kCacheRowTexts;
}

// Rows of one scan handed from the thread stepping SQLite to the one that
// builds the list. `failure`, when set, ends the scans after these rows.
struct ScanBatch {
    Scan scan = Scan::ListOrder;
    bool last = false;  // the scan's last rows
    std::vector<std::string> names;
    CopiedRows rows;
    std::exception_ptr failure;
};

// About this many bytes of copied values per batch, and this many batches in
// all: the stepping thread runs at most that far ahead, and the batches are
// used again rather than allocated anew.
constexpr size_t kBatchBytes = 256 * 1024;
constexpr size_t kBatchRows = 2048;
constexpr size_t kBatches = 8;

// The stepping side of a batch pipe gave up: the building side stopped.
struct BuildingStopped {};

class BatchPipe {
public:
    // Stepping side.
    std::unique_ptr<ScanBatch> fresh() {
        if (made_ < kBatches) {
            ++made_;
            return std::make_unique<ScanBatch>();
        }
        auto batch = used_.pop();
        if (!batch) throw BuildingStopped{};
        return std::move(*batch);
    }
    void send(std::unique_ptr<ScanBatch> batch) {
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
    HandoffQueue<std::unique_ptr<ScanBatch>> full_{kBatches}, used_{kBatches};
    size_t made_ = 0;
};

// Copies the rows of a statement into batches of its scan, from the row it
// stands on (when `has_row`) to the end.
void send_rows(db::Statement& st, bool has_row, Scan scan, BatchPipe& pipe) {
    const auto names = column_names_of(st);
    auto batch = pipe.fresh();
    auto begin = [&] {
        batch->scan = scan;
        batch->last = false;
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

bool first_step(db::Statement& st, const ScanTexts& texts) {
    try {
        return st.step();
    } catch (const db::SqliteError& e) {
        fail_with(texts.first_step, e);
    }
}

// Steps every scan after the list query's first row, which `list` stands on.
void step_scans(db::Connection& conn, db::Statement& list, bool list_has_row, BatchPipe& pipe) {
    const std::pair<Scan, const char*> scans[] = {{Scan::ListOrder, kListOrderQuery},
                                                  {Scan::WaypointCounts, kWaypointCountQuery},
                                                  {Scan::LogSummaries, kLogSummaryQuery},
                                                  {Scan::Attributes, kAttributeQuery}};
    for (const auto& [scan, sql] : scans) {
        const ScanTexts& texts = texts_of(scan);
        auto st = prepare_or_fail(conn, sql, texts.prepare);
        send_rows(st, first_step(st, texts), scan, pipe);
    }
    send_rows(list, list_has_row, Scan::CacheRows, pipe);
}

// Builds the list from the batches, in the order the scans were stepped.
template <class Sink>
class ListBuilder {
public:
    explicit ListBuilder(Sink& sink) : sink_(sink) {}

    void take(const ScanBatch& batch) {
        try {
            for (size_t i = 0; i < batch.rows.size(); ++i) take_row(batch.scan, batch.rows.row(i));
        } catch (const db::SqliteError& e) {
            fail_with(texts_of(batch.scan).row, e);
        }
        if (batch.last) finish(batch.scan);
        if (batch.failure) std::rethrow_exception(batch.failure);
    }

private:
    void take_row(Scan scan, const CopiedRow& row) {
        switch (scan) {
            case Scan::ListOrder:
                order_.positions_by_id.emplace_back(read_integer(row, 1), static_cast<uint32_t>(order_.codes.size()));
                order_.codes.emplace_back(read_text_view(row, 0));
                break;
            case Scan::WaypointCounts: {
                auto* e = extras_->at(read_text_view(row, 0));
                auto count = static_cast<uint64_t>(read_integer(row, 1));
                if (e) e->waypoint_count = count;
                break;
            }
            case Scan::LogSummaries: {
                auto* e = extras_->at(read_text_view(row, 0));
                auto date = read_text_view(row, 1);
                auto type = read_text_view(row, 2);
                auto finder = read_text_view(row, 3);
                if (!e) return;
                if (!e->summary) e->summary.emplace();
                tally_log(*e->summary, date, type, finder);
                break;
            }
            case Scan::Attributes: {
                auto* e = extras_->at(read_text_view(row, 0));
                AttributeRef ref{read_integer(row, 1), read_integer(row, 2) != 0};
                if (!e) return;
                if (e->attributes.empty()) e->attributes.reserve(kAttributesAhead);
                e->attributes.push_back(ref);
                break;
            }
            case Scan::CacheRows: {
                read_cache_row_into(row, record_);
                size_t at = by_id_->find(record_.id);
                if (at != kNoPosition) {
                    attach_extras(record_, std::move(extras_->extras[at]));
                    sink_.put(at, record_);
                }
                break;
            }
        }
    }

    void finish(Scan scan) {
        if (scan == Scan::ListOrder) {
            std::sort(order_.positions_by_id.begin(), order_.positions_by_id.end());
            extras_.emplace(order_);
        } else if (scan == Scan::Attributes) {
            by_id_.emplace(order_.positions_by_id);
            sink_.start(order_.codes.size());
        }
    }

    Sink& sink_;
    ListOrder order_;
    std::optional<ExtrasByPosition> extras_;
    std::optional<PositionById> by_id_;
    CacheRecord record_;
};

// Hands every cache row, completed with its extras, to the sink: first
// sink.start(count), then sink.put(position, record) per row, positions
// counting in list order; the sink may take the record's contents, the next
// row is read into the same record. The list query is begun first, so its
// failures come before those of the other scans, and all of them read the same
// state of the file: this thread steps every scan on the one connection, in
// one read transaction, while a second thread builds the list from copies of
// the rows. A failure is the first one in the order of the rows.
template <class Sink>
void scan_cache_list(db::Connection& conn, Sink& sink) {
    auto list = prepare_or_fail(conn, kCacheListQuery, kCacheRowTexts.prepare);
    const bool has_row = first_step(list, kCacheRowTexts);

    BatchPipe pipe;
    std::exception_ptr building_failure;
    std::thread builder([&] {
        try {
            ListBuilder<Sink> build(sink);
            while (auto batch = pipe.next()) {
                build.take(**batch);
                pipe.give_back(std::move(*batch));
            }
        } catch (...) {
            building_failure = std::current_exception();
        }
        pipe.stop();
    });
    try {
        step_scans(conn, list, has_row, pipe);
    } catch (const BuildingStopped&) {
    } catch (...) {
        // Sent after the rows read before it, so that a row the building side
        // refuses first still decides the text.
        try {
            auto batch = pipe.fresh();
            batch->rows.reset(nullptr);
            batch->failure = std::current_exception();
            pipe.send(std::move(batch));
        } catch (const BuildingStopped&) {
        }
    }
    pipe.close();
    builder.join();
    if (building_failure) std::rethrow_exception(building_failure);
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
constexpr size_t kJoinThreads = 3;
constexpr size_t kJoinPartBytes = 4 * 1024 * 1024;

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
    // The JSON array of the records in list order; a position without a row
    // is left out. A long list is copied by a few threads, each a run of
    // positions into its own part of the answer.
    std::string joined() const {
        const std::string_view all = texts.text();
        const size_t parts = all.size() >= kJoinPartBytes * 2 ? kJoinThreads : 1;
        // Where each part's positions and texts begin: every text is followed by a comma.
        std::vector<size_t> first_position(parts + 1), first_byte(parts + 1);
        first_byte[0] = 1;
        for (size_t p = 0; p < parts; ++p) {
            first_position[p + 1] = text_at.size() * (p + 1) / parts;
            size_t bytes = 0;
            for (size_t i = first_position[p]; i < first_position[p + 1]; ++i)
                if (text_at[i].first != kNoText) bytes += text_at[i].second - text_at[i].first + 1;
            first_byte[p + 1] = first_byte[p] + bytes;
        }
        const size_t size = std::max<size_t>(first_byte[parts], 2);
        std::string out(size, ',');
        out.front() = '[';
        out.back() = ']';
        auto copy_part = [&](size_t p) {
            char* o = out.data() + first_byte[p];
            for (size_t i = first_position[p]; i < first_position[p + 1]; ++i) {
                const auto [begin, end] = text_at[i];
                if (begin == kNoText) continue;
                std::memcpy(o, all.data() + begin, end - begin);
                o += end - begin + 1;
            }
        };
        run_parts(parts, copy_part);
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
