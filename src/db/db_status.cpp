/*
 * Gathers one JSON snapshot of the active collection and of the collection files known to the
 * program. Row counts come from the open connection, the file list from the recent entries in the
 * configuration followed by a scan of the databases folder. Each listed path is then looked up on
 * disk for its existence and size. A count that fails with an SQLite error becomes 0 in the
 * snapshot.
 */
#include "db/db_status.h"

#include "db/collection_paths.h"
#include "core/app_state.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <algorithm>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace sorvane::db {

namespace {

uint64_t count_rows(Connection& conn, const char* sql) {
    // No value and negative values both become 0 before the cast; -1 cast directly would turn into
    // 18446744073709551615.
    return static_cast<uint64_t>(std::max<int64_t>(0, conn.query_int(sql).value_or(0)));
}

uint64_t count_or_zero(Connection* conn, const char* sql) {
    if (!conn) return 0;
    try {
        return count_rows(*conn, sql);
    } catch (const SqliteError&) {
        return 0;
    }
}

// The extension must match as a whole, with only ASCII letters folded: "SQLite3" passes, "db-wal"
// does not.
bool is_collection_extension(const fs::path& path) {
    auto ext = file_extension(path);
    if (!ext || !is_valid_utf8(*ext)) return false;
    std::string lower = *ext;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower == "db" || lower == "sqlite" || lower == "sqlite3";
}

// Regular files with a collection extension in the databases folder, in byte order.
std::vector<fs::path> managed_files(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return out;
    // An error while advancing ends the scan, and the files found so far are still returned.
    for (auto end = fs::directory_iterator(); it != end; it.increment(ec)) {
        if (ec) break;
        std::error_code entry_ec;
        const auto& path = it->path();
        // status follows symbolic links, so a link to a regular file counts. An entry whose status
        // cannot be read is not a regular file and is skipped.
        if (fs::is_regular_file(fs::status(path, entry_ec)) && is_collection_extension(path)) out.push_back(path);
    }
    std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    return out;
}

// A collection's pages lie in the file and, until a checkpoint copies them
// over, in its write-ahead log: the size on disk is the two together.
uint64_t size_on_disk(const fs::path& path, const struct stat& file) {
    struct stat wal {};
    // A missing log adds nothing: a 4096-byte file with an 8192-byte log gives 12288, without the
    // log 4096.
    const bool has_wal = ::stat(wal_path(path).c_str(), &wal) == 0 && S_ISREG(wal.st_mode);
    return static_cast<uint64_t>(file.st_size) + (has_wal ? static_cast<uint64_t>(wal.st_size) : 0);
}

Json database_entry(const fs::path& path, const fs::path& databases_dir) {
    struct stat st {};
    // A path that cannot be looked up still gets its entry, with exists false and size 0; st is
    // read only after success.
    bool exists = ::stat(path.c_str(), &st) == 0;
    Json entry = Json::object();
    entry["path"] = path_text(path);
    entry["name"] = database_display_name(path);
    entry["exists"] = exists;
    entry["isManaged"] = lies_directly_in(path, databases_dir);
    entry["sizeBytes"] = exists ? size_on_disk(path, st) : uint64_t{0};
    return entry;
}

}  // namespace

uint64_t count_caches(AppStateInner& state) {
    if (!state.connection) return 0;
    try {
        return count_rows(*state.connection, "SELECT COUNT(*) FROM caches");
    } catch (const SqliteError& e) {
        throw UserError(fmt::format("Fehler beim Zählen der Caches: {}", e.what()));
    }
}

Json build_database_status(AppStateInner& state) {
    uint64_t caches = 0;
    try {
        caches = count_caches(state);
    } catch (const UserError&) {
        caches = 0;
    }
    db::Connection* conn = state.connection.get();

    std::vector<fs::path> listed;
    // The first occurrence wins, so recent entries keep their order and spelling: recent b, a and
    // folder a, b, c give b, a, c.
    auto append_unique = [&](const fs::path& p) {
        for (const auto& known : listed) {
            if (same_collection_path(known, p)) return;
        }
        listed.push_back(p);
    };
    for (const auto& entry : state.config.recent_dbs) append_unique(entry);
    for (const auto& file : managed_files(state.databases_dir)) append_unique(file);

    Json entries = Json::array();
    for (const auto& p : listed) entries.push_back(database_entry(p, state.databases_dir));

    Json status = Json::object();
    status["databasesDir"] = path_text(state.databases_dir);
    const auto& active = state.config.active_db;
    status["activePath"] = active ? Json(path_text(*active)) : Json(nullptr);
    status["activeName"] = active ? Json(database_display_name(*active)) : Json(nullptr);
    status["cacheCount"] = caches;
    status["waypointCount"] = count_or_zero(conn, "SELECT COUNT(*) FROM waypoints");
    status["logCount"] = count_or_zero(conn, "SELECT COUNT(*) FROM cache_logs");
    status["recentDatabases"] = std::move(entries);
    return status;
}

}  // namespace sorvane::db
