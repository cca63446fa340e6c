#include "exports/export_frame.h"

#include "core/app.h"
#include "core/transfer_progress.h"
#include "core/user_error.h"
#include "db/collection_paths.h"
#include "db/open_connections.h"
#include "db/snapshot_readers.h"

#include <fmt/format.h>

#include <array>
#include <memory>
#include <mutex>
#include <optional>

namespace fs = std::filesystem;

namespace sorvane::exports {

namespace {

std::mutex hook_mutex;
std::function<void()> before_writing_hook;

void run_before_writing_hook() {
    std::function<void()> hook;
    {
        std::lock_guard lock(hook_mutex);
        hook = before_writing_hook;
    }
    if (hook) hook();
}

}  // namespace

void set_before_writing_hook(std::function<void()> hook) {
    std::lock_guard lock(hook_mutex);
    before_writing_hook = std::move(hook);
}

fs::path with_default_extension(const fs::path& path, std::string_view extension) {
    if (db::file_extension(path)) return path;
    return fs::path(path.native() + "." + std::string(extension));
}

std::string extension_of(const fs::path& path) { return db::file_extension(path).value_or(""); }

namespace {

// The state an export reads, pinned while the lock holds back every writer of
// the program: read transactions on connections of the export's own, begun
// with a first read, see exactly what the active connection sees, and keep
// seeing it after the lock is released. Three more readers proven to read the
// same state let the four tables be read at the same time. The leases refuse
// a delete or rename of the file meanwhile.
struct PinnedRead {
    explicit PinnedRead(db::RegisteredConnection opened) : reader(std::move(opened)) {}
    db::RegisteredConnection reader;
    std::optional<db::Transaction> read;  // ended before the connection closes
    std::optional<db::SnapshotReaders> others;

    std::array<db::Connection*, 4> tables() {
        db::Connection* own = &reader.connection;
        if (!others) return {own, own, own, own};
        return {own, &others->reader(0), &others->reader(1), &others->reader(2)};
    }
};

std::unique_ptr<PinnedRead> pin_read(const fs::path& file) {
    std::unique_ptr<PinnedRead> pinned;
    try {
        pinned = std::make_unique<PinnedRead>(db::open_registered_collection(file, false));
    } catch (const db::SqliteError&) {
        return nullptr;  // read on the active connection instead
    }
    const auto begin = [&] {
        pinned->read.emplace(pinned->reader.connection);
        pinned->reader.connection.query_int("SELECT COUNT(*) FROM sqlite_schema");
    };
    pinned->others = db::SnapshotReaders::open(file, 3);
    try {
        if (!pinned->others || !pinned->others->begin_on_one_state(begin)) {
            pinned->others.reset();
            if (!pinned->read) begin();
        }
    } catch (const db::SqliteError&) {
        return nullptr;
    }
    return pinned;
}

}  // namespace

std::vector<ExportCache> load_full_caches(App& app, const std::vector<std::string>& codes,
                                          TransferProgressEmitter& progress, std::string_view label) {
    const uint64_t total = codes.size();
    const auto report = [&](size_t loaded) { progress.step("loading", loaded, total, label); };
    std::unique_ptr<PinnedRead> pinned;
    {
        auto state = app.state().lock();
        db::Connection* conn = state->connection.get();
        if (!conn) throw UserError(kNoActiveDb);
        progress.step("loading", 0, total, label);
        if (!conn->in_transaction()) pinned = pin_read(conn->path());
        if (!pinned) return caches::load_full_caches(*conn, codes, report);
    }
    return caches::load_full_caches(pinned->tables(), codes, report);
}

Json answer_export(const std::function<Json()>& work) {
    try {
        return work();
    } catch (const UserError&) {
        throw;
    } catch (const std::exception& e) {
        throw UserError(fmt::format("Export-Task fehlgeschlagen: {}", e.what()));
    } catch (...) {
        throw UserError("Export-Task fehlgeschlagen: unbekannter Fehler");
    }
}

Json run_cache_export_at(CommandCall& call, const fs::path& path, const CacheExport& format) {
    return answer_export([&]() -> Json {
        const std::vector<std::string> codes = call.strings("gcCodes");
        if (codes.empty()) throw UserError(kNothingToExport);
        TransferProgressEmitter progress(call.app, TransferKind::Export);
        const std::vector<ExportCache> caches = load_full_caches(call.app, codes, progress, format.label);
        if (caches.empty()) throw UserError(kNothingToExport);

        progress.step("writing", 0, 0, format.label);
        if (path.has_parent_path() && path.native().find('\0') == std::string::npos) {
            std::error_code ignored;  // the write that follows reports a missing folder
            fs::create_directories(path.parent_path(), ignored);
        }
        run_before_writing_hook();
        const ExportCounts counts = format.write(ExportJob{caches, path, call});
        Json result = Json::object();
        result["path"] = db::path_text(path);
        result["cachesExported"] = static_cast<uint64_t>(caches.size());
        result["waypointsExported"] = counts.waypoints;
        result["logsExported"] = counts.logs;
        return result;
    });
}

Json run_cache_export(CommandCall& call, const CacheExport& format) {
    return run_cache_export_at(call, with_default_extension(fs::path(call.str("path")), format.default_extension),
                               format);
}

}  // namespace sorvane::exports
