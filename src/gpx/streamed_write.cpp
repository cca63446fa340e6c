#include "gpx/streamed_write.h"

#include "db/caches/edit_support.h"
#include "util/handoff_queue.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace sorvane::gpx {
namespace {

// Batches the reader may run ahead of the writer (a batch is about 256 KiB of the file).
constexpr std::size_t kBatchesAhead = 8;

struct CacheBatch {
    std::vector<GpxCache> caches;
    std::size_t estimate = 0;
};

// The reading thread, stopped and joined however the writing ends.
class FileReader {
public:
    FileReader(const std::filesystem::path& path, const std::optional<std::string>& cacher_name,
               const std::vector<GpxWaypoint>* known_waypoints)
        : queue_(kBatchesAhead), thread_([this, path, cacher_name, known_waypoints] {
              read(path, cacher_name, known_waypoints);
          }) {}
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader() {
        if (thread_.joinable()) {
            queue_.cancel();
            thread_.join();
        }
    }

    std::optional<CacheBatch> next() { return queue_.pop(); }

    // A batch the writer is done with: the reading thread frees its records,
    // which it allocated, instead of the writer between two writes.
    void give_back(CacheBatch&& batch) {
        std::lock_guard lock(spent_mutex_);
        spent_.push_back(std::move(batch.caches));
    }

    // After next() answered nothing: how the reading ended (rethrows its failure).
    GpxStreamEnd finish() {
        thread_.join();
        if (failure_) std::rethrow_exception(failure_);
        return std::move(end_);
    }

private:
    void read(const std::filesystem::path& path, const std::optional<std::string>& cacher_name,
              const std::vector<GpxWaypoint>* known_waypoints) {
        try {
            const auto take = [this](std::vector<GpxCache>&& caches, std::size_t estimate) {
                free_spent();
                return queue_.push({std::move(caches), estimate});
            };
            end_ = stream_gpx_file(path, cacher_name, take, known_waypoints);
        } catch (...) {
            failure_ = std::current_exception();
        }
        queue_.close();
    }

    void free_spent() {
        std::vector<std::vector<GpxCache>> spent;
        {
            std::lock_guard lock(spent_mutex_);
            spent.swap(spent_);
        }
    }

    HandoffQueue<CacheBatch> queue_;
    std::mutex spent_mutex_;
    std::vector<std::vector<GpxCache>> spent_;
    GpxStreamEnd end_;
    std::exception_ptr failure_;
    std::thread thread_;  // last: starts once the members it uses exist
};

// One reading of the file with its writes, rolled back unless it is complete.
// `end` tells why it is not.
std::optional<StreamedFileWrite> write_once(db::Connection& conn, const std::filesystem::path& path,
                                            const std::optional<std::string>& cacher_name,
                                            const SavingProgress& on_saving, const BeforeBatchWrite& before_batch,
                                            const std::vector<GpxWaypoint>* known_waypoints, GpxStreamEnd& end) {
    FileReader reader(path, cacher_name, known_waypoints);
    std::unique_ptr<db::Transaction> transaction;
    std::optional<CacheUpsert> upsert;
    StreamedFileWrite result;
    std::vector<std::string> warnings;
    std::size_t written = 0, total = 0;
    while (std::optional<CacheBatch> batch = reader.next()) {
        if (!transaction) {
            transaction = caches::begin_transaction(conn);
            on_saving(0, batch->estimate);
            upsert.emplace(conn);
        }
        if (before_batch) before_batch(batch->caches);
        for (const GpxCache& cache : batch->caches) {
            result.caches.counts.add(upsert->upsert(cache, warnings));
            ++written;
            total = std::max(written, batch->estimate);
            on_saving(written, total);
        }
        reader.give_back(std::move(*batch));
    }
    end = reader.finish();
    if (!end.complete) return std::nullopt;
    if (transaction) {
        upsert.reset();
        caches::commit_transaction(*transaction);
        if (total != written) on_saving(written, written);
    }
    result.caches.warnings = std::move(warnings);
    result.cache_count = written;
    result.waypoints = std::move(end.waypoints);
    result.skipped = end.skipped;
    return result;
}

}  // namespace

std::optional<StreamedFileWrite> write_while_reading(db::Connection& conn, const std::filesystem::path& path,
                                                     const std::optional<std::string>& cacher_name,
                                                     const SavingProgress& on_saving,
                                                     const BeforeBatchWrite& before_batch) {
    GpxStreamEnd end;
    std::optional<StreamedFileWrite> written =
        write_once(conn, path, cacher_name, on_saving, before_batch, nullptr, end);
    if (written) return written;
    if (!end.read_again_with_waypoints) {
        // The batches cannot read the file, so the caller reads it as one
        // tree. A file too large for that is refused here, before the caller's
        // reading in pieces holds all its records only to learn the same.
        refuse_if_too_large_to_read_whole(path);
        return std::nullopt;
    }
    // A correction marker came after its cache was written: the second reading
    // knows every marker before the first cache.
    const std::vector<GpxWaypoint> waypoints = std::move(end.waypoints);
    return write_once(conn, path, cacher_name, on_saving, before_batch, &waypoints, end);
}

}  // namespace sorvane::gpx
