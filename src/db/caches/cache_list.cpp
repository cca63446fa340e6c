#include "db/caches/cache_list.h"

#include "db/caches/cache_json.h"
#include "db/caches/cache_rows.h"
#include "db/caches/column_reading.h"
#include "db/caches/log_summary.h"
#include "util/json_text_writer.h"
#include "db/caches/list_scans.h"
#include "db/caches/parallel_list_scan.h"
#include "db/caches/row_scan.h"
#include "util/filled_text.h"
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

using namespace list_scans;

constexpr uint32_t kNoRow = static_cast<uint32_t>(-1);

// At most this many batches on the one connection: the builder keeps up with it.
constexpr size_t kBatches = 8;

// Steps every scan after the list query's first row, which `list` stands on.
void step_scans(db::Connection& conn, db::Statement& list, bool list_has_row, BatchPipe& pipe) {
    for (Scan scan : {Scan::ListOrder, Scan::WaypointCounts, Scan::LogSummaries, Scan::Attributes}) {
        const ScanTexts& texts = texts_of(scan);
        auto st = prepare_or_fail(conn, sql_of(scan), texts.prepare);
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
            case Scan::ListOrder: order_.take(row); break;
            case Scan::CacheRows: cache_rows_->take(row); break;
            default: extras_->take(scan, row, *cursor_); break;
        }
    }

    void finish(Scan scan) {
        if (scan == Scan::ListOrder) {
            order_.complete();
            extras_.emplace(order_);
        }
        if (scan == Scan::ListOrder || scan == Scan::WaypointCounts || scan == Scan::LogSummaries) {
            cursor_.emplace(extras_->positions);  // a fresh cursor per scan
        } else if (scan == Scan::Attributes) {
            sink_.start(order_.codes.size(), 1);
            sink_.prepare_slot(0);
            cache_rows_.emplace(order_, *extras_, sink_, 0);
        }
    }

    Sink& sink_;
    ListOrder order_;
    std::optional<ExtrasByPosition> extras_;
    std::optional<CodePositions::Cursor> cursor_;
    std::optional<CacheRowTaker<Sink>> cache_rows_;
};

// Steps every scan on the one connection, in one read transaction, while a
// second thread builds the list from copies of the rows.
template <class Sink>
void scan_on_one_connection(db::Connection& conn, Sink& sink) {
    auto list = prepare_or_fail(conn, kCacheListQuery, kCacheRowTexts.prepare);
    const bool has_row = first_step(list, kCacheRowTexts);

    BatchPipe pipe(kBatches);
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
        send_failure(pipe, std::current_exception());
    }
    pipe.close();
    builder.join();
    if (building_failure) std::rethrow_exception(building_failure);
}

// Hands every cache row, completed with its extras, to the sink: first
// sink.start(count, slots) and sink.prepare_slot(slot) for each slot used,
// then sink.put(slot, position, record) per row, positions counting in list
// order, one thread per slot; the sink may take the record's contents, the
// next row is read into the same record. The list query is begun first, so its
// failures come before those of the other scans, and all of them read the same
// state of the file. The scans run at the same time on readers of that state
// when they can be had and no commit falls while they begin, otherwise one
// after another on the one connection. A failure is the first one in the order of the rows, as one
// connection stepping the scans one after another meets it.
template <class Sink>
void scan_cache_list(db::Connection& conn, Sink& sink) {
    if (ParallelListScan<Sink>(conn, sink).run()) return;
    scan_on_one_connection(conn, sink);
}

// Records in stored order with their list positions. A position stays empty
// only if a row changed between the scans, which one read transaction rules
// out; it is skipped then.
struct RecordSink {
    static constexpr size_t kSlots = 1;
    CacheList list;
    void prepare_slot(size_t) {}
    void start(size_t count, size_t) {
        list.rows.reserve(count);
        list.row_at.assign(count, kNoRow);
    }
    void put(size_t, size_t at, CacheRecord& r) {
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
    // Threads writing texts at the same time, each into its own writer.
    static constexpr size_t kSlots = 3;

    struct Place {
        size_t begin = kNoText;
        size_t end = kNoText;
        size_t slot = 0;
    };
    std::vector<JsonTextWriter> texts;  // by slot
    std::vector<Place> text_at;         // by list position
    size_t slot_bytes = 0;

    void start(size_t count, size_t slots) {
        texts.resize(slots);
        text_at.assign(count, Place{});
        // The threads share the rows about evenly; a little more keeps a
        // writer from growing (a copy of its whole text).
        slot_bytes = slots == 1 ? count * kTypicalRecordBytes : count * kTypicalRecordBytes / slots * 5 / 4;
    }
    // On the thread that writes the slot: its memory is touched first there.
    void prepare_slot(size_t slot) { texts[slot].reserve(slot_bytes); }
    void put(size_t slot, size_t at, const CacheRecord& r) {
        JsonTextWriter& w = texts[slot];
        const size_t begin = w.size();
        serialize_cache_detail(w, r);
        w.start_next_value();
        text_at[at] = {begin, w.size(), slot};
    }
    // The JSON array of the records in list order; a position without a row
    // is left out. A long list is copied by a few threads, each a run of
    // positions into its own part of the answer.
    std::string joined() const {
        size_t total = 0;
        for (const auto& w : texts) total += w.size();
        const size_t parts = total >= kJoinPartBytes * 2 ? kJoinThreads : 1;
        // Where each part's positions and texts begin: every text is followed by a comma.
        std::vector<size_t> first_position(parts + 1), first_byte(parts + 1);
        first_byte[0] = 1;
        for (size_t p = 0; p < parts; ++p) {
            first_position[p + 1] = text_at.size() * (p + 1) / parts;
            size_t bytes = 0;
            for (size_t i = first_position[p]; i < first_position[p + 1]; ++i)
                if (text_at[i].begin != kNoText) bytes += text_at[i].end - text_at[i].begin + 1;
            first_byte[p + 1] = first_byte[p] + bytes;
        }
        const size_t size = std::max<size_t>(first_byte[parts], 2);
        std::string out = filled_text(size, ',');
        out.front() = '[';
        out.back() = ']';
        auto copy_part = [&](size_t p) {
            char* o = out.data() + first_byte[p];
            for (size_t i = first_position[p]; i < first_position[p + 1]; ++i) {
                const Place& at = text_at[i];
                if (at.begin == kNoText) continue;
                std::memcpy(o, texts[at.slot].text().data() + at.begin, at.end - at.begin);
                o += at.end - at.begin + 1;
            }
        };
        run_parts(parts, copy_part);
        return out;
    }
};

}  // namespace

namespace list_scans {
std::function<void(ListReadMoment)>& read_moment_hook() {
    static std::function<void(ListReadMoment)> hook;
    return hook;
}
}  // namespace list_scans

void set_list_read_hook(std::function<void(ListReadMoment)> hook) { list_scans::read_moment_hook() = std::move(hook); }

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
