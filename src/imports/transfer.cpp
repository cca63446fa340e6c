/*
 * Copies or moves chosen caches from the active collection into an existing or a new one.
 * transfer_caches checks the request, settles and opens the target, loads the caches from the
 * source and writes them to the target; only once that write has returned does a move delete from
 * the source. The target connection is then handed over or closed, and the recent list is updated
 * last. Source connection and config come from the state passed in, and each stage is announced
 * through the reporter.
 */
#include "imports/transfer.h"

#include "db/bulk_write_settings.h"
#include "db/caches/delete_caches_by_code.h"
#include "db/collection_paths.h"
#include "db/open_connections.h"
#include "db/recent_list.h"
#include "db/schema.h"
#include "db/caches/transfer_rows.h"
#include "db/caches/transfer_write.h"
#include "core/app_state.h"
#include "core/user_error.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <optional>
#include <unordered_set>

namespace fs = std::filesystem;

namespace sorvane::imports {

namespace {

std::optional<caches::ConflictPolicy> parse_policy(std::string_view text) {
    if (text == "skip") return caches::ConflictPolicy::Skip;
    if (text == "newer") return caches::ConflictPolicy::Newer;
    if (text == "overwrite") return caches::ConflictPolicy::Overwrite;
    return std::nullopt;
}

// Missing and blank text both give nothing, so callers need a single test for "not given".
std::optional<std::string> trimmed_value(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string t(trim_white_space(*text));
    if (t.empty()) return std::nullopt;
    return t;
}

// is_new steers more than the choice of file: it allows open_target to create the file, and lets
// it delete that file again when the schema can't be set up.
struct Target {
    fs::path path;  // as used to open it
    std::string shown_path;
    bool is_new = false;
};

Target choose_target(AppStateInner& state, const TransferCachesRequest& request) {
    // A new name takes precedence: when the request carries both, the path is not looked at.
    if (auto raw_name = trimmed_value(request.new_target_db_name)) {
        const std::string name = db::normalize_database_name(*raw_name);
        std::error_code ec;
        fs::create_directories(state.databases_dir, ec);
        const fs::path path = state.databases_dir / (name + ".db");
        // symlink_status looks at the link itself, so a link whose destination is gone also counts
        // as a name in use.
        if (db::path_exists(path) || fs::is_symlink(fs::symlink_status(path, ec))) {
            throw UserError(fmt::format("Eine Datenbank mit dem Namen '{}' existiert bereits.", name));
        }
        return Target{path, db::path_text(path), true};
    }
    if (auto raw_path = trimmed_value(request.target_db_path)) {
        const fs::path path(*raw_path);
        if (!db::path_exists(path)) throw UserError(fmt::format("Zieldatenbank wurde nicht gefunden: {}", *raw_path));
        return Target{path, db::path_text(path), false};
    }
    throw UserError("Bitte eine Zieldatenbank auswählen oder einen neuen Namen eingeben.");
}

// Deletes the database file with its log and shared-memory companions. Errors are ignored, since
// the caller is already passing on the failure that matters. Only for a target this call created,
// and only after its connection is closed.
void remove_new_target(const fs::path& path) {
    std::error_code ec;
    for (const auto& p : {path, db::wal_path(path), db::shm_path(path)}) fs::remove(p, ec);
}

// The whole write is one transaction: with SQLite's 2 MiB page cache the
// pages of the target's indexes leave the cache long before the commit and
// are read back from the log again and again, and an automatic checkpoint
// would copy the whole log into the file inside the commit. Neither setting
// touches durability: the commit is the log's, as before; the close copies it.
void use_bulk_write_settings(db::Connection& target) {
    try {
        // SQLite reads a negative cache_size as KiB and a positive one as pages, hence the minus
        // sign.
        target.exec(fmt::format("PRAGMA cache_size = {}", -db::kBulkCacheKiB));
        target.exec("PRAGMA wal_autocheckpoint = 0");
    } catch (const db::SqliteError&) {
        // Speed only: a connection that refuses them writes correctly all the same.
    }
}

// Opens the target with the program's collection settings (never as a URI,
// a foreign or non-regular file refused unchanged) and brings it to the
// current schema. An existing target that vanished meanwhile is not created.
std::optional<db::RegisteredConnection> open_target(const Target& target) {
    std::optional<db::RegisteredConnection> opened;
    try {
        opened.emplace(db::open_registered_collection(target.path, /*create=*/target.is_new));
    } catch (const db::SqliteError& e) {
        // choose_target saw the file, but it can disappear before the open. Looking again gives
        // the user the plain "not found" message instead of SQLite's.
        if (!target.is_new && !db::path_exists(target.path)) {
            throw UserError(fmt::format("Zieldatenbank wurde nicht gefunden: {}", target.shown_path));
        }
        throw UserError(fmt::format("Zieldatenbank konnte nicht geöffnet werden: {}", e.what()));
    }
    try {
        db::init_schema(opened->connection);
    } catch (const UserError&) {
        // The connection is closed first so that the files aren't removed beneath it. An existing
        // target keeps its files whatever went wrong.
        if (target.is_new) {
            opened.reset();
            remove_new_target(target.path);
        }
        throw;
    }
    use_bulk_write_settings(opened->connection);
    return opened;
}

// Trimmed, blanks dropped, one entry per ASCII upper-case form (the first
// spelling kept), in request order.
std::vector<std::string> code_list(const std::vector<std::string>& codes) {
    std::vector<std::string> list;
    std::unordered_set<std::string> seen;
    for (const auto& raw : codes) {
        std::string code(trim_white_space(raw));
        if (code.empty()) continue;
        // The upper-case key serves only the comparison: " gc1ab ", "GC1AB" and "" give the single
        // entry "gc1ab", in the spelling that came first.
        std::string key = code;
        for (char& ch : key)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (seen.insert(std::move(key)).second) list.push_back(std::move(code));
    }
    return list;
}

void update_recent_list(AppStateInner& state, const Target& target, const fs::path& source) {
    const fs::path listed = db::normal_path(target.path);
    // An existing target already listed leaves the list and its order alone and saves a config
    // write. In the other cases both target and source are added and the config is written.
    if (!target.is_new && db::in_recent_list(state.config.recent_dbs, listed)) return;
    db::add_recent_database(state, listed);
    db::add_recent_database(state, source);
    state.write_config();
}

// For callers that show no progress. Only progress is overridden; finished keeps what the base
// class does.
class SilentReporter : public TransferReporter {
public:
    void progress(std::string_view, uint64_t, uint64_t) override {}
};

}  // namespace

Json transfer_result_to_json(const TransferResult& r) {
    Json j = Json::object();
    j["targetName"] = r.target_name;
    j["targetPath"] = r.target_path;
    j["mode"] = r.mode;
    j["copied"] = r.copied;
    j["updated"] = r.updated;
    j["skipped"] = r.skipped;
    j["deletedFromSource"] = r.deleted_from_source;
    j["waypointsTransferred"] = r.waypoints_transferred;
    j["logsTransferred"] = r.logs_transferred;
    return j;
}

// Follows the same precedence as choose_target but needs only the request, so the label can be had
// before a target is settled. A path ending in a separator has no file name and gives the general
// word.
std::string transfer_progress_label(const TransferCachesRequest& request) {
    if (request.new_target_db_name && !trim_white_space(*request.new_target_db_name).empty()) {
        return *request.new_target_db_name;
    }
    if (auto path = trimmed_value(request.target_db_path)) {
        const fs::path p(*path);
        if (p.has_filename()) return db::database_display_name(p);
    }
    return "Datenbank";
}

TransferResult transfer_caches(AppStateInner& state, const TransferCachesRequest& request,
                               TransferReporter& reporter, const TargetHandOver& hand_over) {
    // These checks stand before choose_target because that may already create the databases
    // folder; a malformed request ends without touching the disk.
    if (request.gc_codes.empty()) throw UserError("Keine Caches zum Übertragen ausgewählt.");
    if (request.mode != "copy" && request.mode != "move") throw UserError("Ungültiger Übertragungsmodus.");
    const auto policy = parse_policy(request.conflict_policy);
    if (!policy) throw UserError("Ungültige Konfliktregel.");
    if (!state.config.active_db) throw UserError(kNoActiveDb);
    const fs::path source = *state.config.active_db;

    const Target target = choose_target(state, request);
    // Must come before open_target, which would bring the file to the current schema and change
    // its settings. The source's companion files are refused as well as the source itself.
    if (db::is_collection_or_companion(source, target.path)) {
        throw UserError("Quelle und Ziel dürfen nicht dieselbe Datenbank sein.");
    }
    // Declared before anything that can fail after it: closed on every way out.
    std::optional<db::RegisteredConnection> target_db = open_target(target);

    const std::vector<std::string> codes = code_list(request.gc_codes);
    if (codes.empty()) throw UserError("Keine gültigen GC-Codes zum Übertragen vorhanden.");
    // Loading is counted against the distinct codes asked for, saving further down against the
    // caches actually loaded.
    const uint64_t n = codes.size();
    reporter.progress("loading", 0, n);

    db::Connection& source_db = state.require_connection(kNoActiveDb);
    const std::vector<caches::TransferCache> loaded =
        caches::load_transfer_caches(source_db, codes, [&](size_t done) { reporter.progress("loading", done, n); });
    reporter.finished("loading");

    const uint64_t m = loaded.size();
    reporter.progress("saving", 0, m);
    // The hooks capture the reporter and m by reference, so they are good only during this call.
    // They split the write into stages: "writing" ends where the indexes begin, "indexing" ends
    // before the commit, and "commit" is reported once the write has returned.
    caches::WriteHooks hooks;
    hooks.cache_done = [&](size_t k) { reporter.progress("saving", k, m); };
    hooks.before_index = [&] {
        reporter.finished("writing");
        reporter.progress("indexing", 0, 0);
    };
    hooks.before_commit = [&] { reporter.finished("indexing"); };
    const caches::WriteCounts counts = caches::write_transfer_caches(target_db->connection, loaded, *policy, hooks);
    reporter.finished("commit");

    TransferResult result;
    // Only codes the write reported as written are deleted, so a cache left out under the conflict
    // rule stays in the source. The target is written first: if the deletion fails, the caches
    // exist in both collections instead of in neither.
    if (request.mode == "move" && !counts.written_codes.empty()) {
        reporter.progress("finalizing", 0, counts.written_codes.size());
        result.deleted_from_source = caches::delete_caches_by_code(&source_db, counts.written_codes);
        reporter.finished("deletion");
    }
    // With a hand-over the receiver owns the open connection and its closing. Otherwise it is
    // closed here, and as automatic checkpoints are off, this close is where the log is copied
    // into the file; that time is reported as "checkpoint".
    if (hand_over) {
        hand_over(std::move(*target_db));
    } else {
        target_db.reset();
        reporter.finished("checkpoint");
    }
    // Reached only after a completed transfer, so a failed one leaves the recent list and the
    // config file as they were.
    update_recent_list(state, target, source);

    result.target_name = db::database_display_name(target.path);
    result.target_path = target.shown_path;
    result.mode = request.mode;
    result.copied = counts.copied;
    result.updated = counts.updated;
    result.skipped = counts.skipped;
    result.waypoints_transferred = counts.waypoints;
    result.logs_transferred = counts.logs;
    return result;
}

TransferResult transfer_caches_for_housekeeping(AppStateInner& state, const TransferCachesRequest& request) {
    SilentReporter silent;
    return transfer_caches(state, request, silent);
}

}  // namespace sorvane::imports
