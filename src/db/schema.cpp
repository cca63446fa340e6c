#include "db/schema.h"

#include "db/collection_paths.h"

#include "core/user_error.h"

#include <fmt/format.h>

#include <array>
#include <string>
#include <vector>

namespace sorvane::db {

namespace {

// Set outside any transaction: SQLite ignores or refuses both inside one.
// journal_size_limit: once a checkpoint has copied the log's pages, the next
// write cuts the log back to 4 MiB (about what the automatic checkpoint lets it
// grow to) instead of keeping the length a large import gave it.
constexpr const char* kPragmaScript = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA foreign_keys = ON;
PRAGMA journal_size_limit = 4194304;
)sql";

// The five base tables with their indexes and the two metadata rows written
// only when missing. On a new file it runs in one transaction, so a program
// killed while it creates the file leaves an empty file or a collection, never
// a file with some tables that is no longer taken for one.
constexpr const char* kBaseScript = R"sql(
CREATE TABLE IF NOT EXISTS metadata (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS caches (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    gc_code TEXT NOT NULL UNIQUE,
    cache_id TEXT,
    name TEXT NOT NULL,
    cache_type TEXT NOT NULL DEFAULT 'Unknown',
    container TEXT NOT NULL DEFAULT 'Unknown',
    difficulty REAL,
    terrain REAL,
    favorite_points INTEGER,
    lat REAL NOT NULL,
    lon REAL NOT NULL,
    elevation REAL,
    has_corrected_coords INTEGER NOT NULL DEFAULT 0,
    orig_lat REAL,
    orig_lon REAL,
    placed_by TEXT,
    owner TEXT,
    owner_id TEXT,
    placed_date TEXT,
    country TEXT,
    state TEXT,
    available INTEGER NOT NULL DEFAULT 1,
    archived INTEGER NOT NULL DEFAULT 0,
    found INTEGER NOT NULL DEFAULT 0,
    found_date TEXT,
    found_log_id INTEGER,
    short_description TEXT,
    short_description_html INTEGER NOT NULL DEFAULT 0,
    long_description TEXT,
    long_description_html INTEGER NOT NULL DEFAULT 0,
    encoded_hints TEXT,
    url TEXT,
    gpx_desc TEXT,
    sym TEXT,
    user_data_1 TEXT,
    user_data_2 TEXT,
    user_data_3 TEXT,
    user_data_4 TEXT,
    user_flag INTEGER NOT NULL DEFAULT 0,
    personal_note TEXT,
    imported_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_caches_type ON caches(cache_type);
CREATE TABLE IF NOT EXISTS waypoints (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    code TEXT NOT NULL UNIQUE,
    parent_gc_code TEXT NOT NULL,
    prefix TEXT NOT NULL DEFAULT '',
    name TEXT NOT NULL,
    waypoint_type TEXT NOT NULL DEFAULT 'Waypoint',
    lat REAL NOT NULL,
    lon REAL NOT NULL,
    comment TEXT,
    url TEXT,
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_waypoints_parent ON waypoints(parent_gc_code);
CREATE TABLE IF NOT EXISTS cache_attributes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    gc_code TEXT NOT NULL,
    attribute_id INTEGER NOT NULL,
    inc INTEGER NOT NULL DEFAULT 1,
    name TEXT NOT NULL,
    UNIQUE(gc_code, attribute_id)
);
CREATE TABLE IF NOT EXISTS cache_logs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    log_id TEXT NOT NULL UNIQUE,
    gc_code TEXT NOT NULL,
    log_date TEXT NOT NULL,
    log_type TEXT NOT NULL,
    finder TEXT NOT NULL,
    finder_id TEXT,
    text TEXT NOT NULL,
    encoded INTEGER NOT NULL DEFAULT 0,
    log_lat REAL,
    log_lon REAL
);
CREATE INDEX IF NOT EXISTS idx_cache_logs_gc_date ON cache_logs(gc_code, log_date DESC, id DESC, log_type, finder);
INSERT OR IGNORE INTO metadata (key, value) VALUES ('schema_version', '4');
INSERT OR IGNORE INTO metadata (key, value) VALUES ('created_at', datetime('now'));
)sql";

struct ColumnMigration {
    const char* name;
    const char* declaration;
};

// Columns that older files lack, in the order in which they are added.
constexpr std::array<ColumnMigration, 19> kColumnMigrations{{
    {"cache_id", "TEXT"},
    {"owner_id", "TEXT"},
    {"favorite_points", "INTEGER"},
    {"elevation", "REAL"},
    {"has_corrected_coords", "INTEGER NOT NULL DEFAULT 0"},
    {"orig_lat", "REAL"},
    {"orig_lon", "REAL"},
    {"found_date", "TEXT"},
    {"found_log_id", "INTEGER"},
    {"short_description_html", "INTEGER NOT NULL DEFAULT 0"},
    {"long_description_html", "INTEGER NOT NULL DEFAULT 0"},
    {"gpx_desc", "TEXT"},
    {"sym", "TEXT"},
    {"user_data_1", "TEXT"},
    {"user_data_2", "TEXT"},
    {"user_data_3", "TEXT"},
    {"user_data_4", "TEXT"},
    {"user_flag", "INTEGER NOT NULL DEFAULT 0"},
    {"personal_note", "TEXT"},
}};

// The description index and the triggers that queue changed caches for it.
// The triggers are re-created on every run so their definition is current.
constexpr const char* kDescriptionIndexScript = R"sql(
CREATE VIRTUAL TABLE IF NOT EXISTS cache_desc_fts USING fts5(
    short_plain, long_plain, tokenize = 'trigram case_sensitive 1'
);
CREATE TABLE IF NOT EXISTS cache_desc_pending (
    cache_id INTEGER PRIMARY KEY
);
DROP TRIGGER IF EXISTS trg_caches_desc_fts_insert;
CREATE TRIGGER trg_caches_desc_fts_insert AFTER INSERT ON caches FOR EACH ROW
BEGIN
    INSERT INTO cache_desc_pending (cache_id) VALUES (NEW.id) ON CONFLICT(cache_id) DO NOTHING;
END;
DROP TRIGGER IF EXISTS trg_caches_desc_fts_update;
CREATE TRIGGER trg_caches_desc_fts_update AFTER UPDATE OF short_description, long_description ON caches
FOR EACH ROW
WHEN NEW.short_description IS NOT OLD.short_description OR NEW.long_description IS NOT OLD.long_description
BEGIN
    DELETE FROM cache_desc_fts WHERE rowid = OLD.id;
    INSERT INTO cache_desc_pending (cache_id) VALUES (NEW.id) ON CONFLICT(cache_id) DO NOTHING;
END;
DROP TRIGGER IF EXISTS trg_caches_desc_fts_delete;
CREATE TRIGGER trg_caches_desc_fts_delete AFTER DELETE ON caches FOR EACH ROW
BEGIN
    DELETE FROM cache_desc_fts WHERE rowid = OLD.id;
    DELETE FROM cache_desc_pending WHERE cache_id = OLD.id;
END;
)sql";

// The marker names the rule of the index text (html_to_plain_text) that the
// stored index rows were written under; a file marked with an older one (or
// none) has every description queued again, once. "3": block elements, items,
// cells and line breaks set words apart, other tags no longer split them.
constexpr const char* kFullRequeueScript = R"sql(
DELETE FROM cache_desc_fts;
INSERT OR IGNORE INTO cache_desc_pending (cache_id) SELECT id FROM caches;
INSERT OR REPLACE INTO metadata (key, value) VALUES ('desc_fts_pending_v1', '3');
)sql";

// FTS5 merges this many segments of a level at once (its default is 4): a
// bulk drain then rewrites each index page fewer times. Stored in the index
// itself; set on every open, so collections created before get it as well.
constexpr int64_t kIndexMergeWidth = 16;

void set_index_merge_width(Connection& conn) {
    try {
        if (conn.query_int("SELECT v FROM cache_desc_fts_config WHERE k = 'automerge'") == kIndexMergeWidth) return;
        conn.prepare("INSERT INTO cache_desc_fts (cache_desc_fts, rank) VALUES ('automerge', ?1)")
            .bind(1, kIndexMergeWidth)
            .run();
    } catch (const SqliteError&) {
        // Only the speed of writing the index depends on it (a read-only file, say).
    }
}

bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

template <typename F>
void step_or_throw(const char* text, F&& f) {
    try {
        f();
    } catch (const SqliteError& e) {
        throw UserError(fmt::format(fmt::runtime(text), e.what()));
    }
}

std::vector<std::string> read_cache_columns(Connection& conn) {
    std::vector<std::string> names;
    step_or_throw("Tabelleninfo konnte nicht gelesen werden: {}", [&] {
        auto st = conn.prepare("PRAGMA table_info(caches)");
        while (st.step()) {
            if (st.column_type(1) == SQLITE_NULL) continue;
            names.push_back(st.get_text(1));
        }
    });
    return names;
}

void add_missing_columns(Connection& conn) {
    const auto existing = read_cache_columns(conn);
    for (const auto& m : kColumnMigrations) {
        bool present = false;
        for (const auto& name : existing) present = present || ascii_iequals(name, m.name);
        if (present) continue;
        try {
            conn.exec(fmt::format("ALTER TABLE caches ADD COLUMN {} {}", m.name, m.declaration));
        } catch (const SqliteError& e) {
            throw UserError(fmt::format("Spalte '{}' konnte nicht ergänzt werden: {}", m.name, e.what()));
        }
    }
}

// Indexes that older files carry and that cost every import without serving a
// statement: the code index repeats the UNIQUE key, the two code-only indexes
// are prefixes of wider ones, and nothing sorts all logs by date alone.
constexpr std::array<const char*, 4> kRedundantIndexes{
    "idx_caches_gc_code",
    "idx_cache_logs_gc_code",
    "idx_cache_attributes_gc_code",
    "idx_cache_logs_date",
};

// The per-cache log index also carries type and finder, so the cache list's
// log summary is read from the index alone, without a table lookup per log.
constexpr const char* kLogIndexName = "idx_cache_logs_gc_date";
constexpr const char* kLogIndexSql =
    "CREATE INDEX idx_cache_logs_gc_date ON cache_logs(gc_code, log_date DESC, id DESC, log_type, finder)";

bool index_exists(Connection& conn, const char* name) {
    auto st = conn.prepare("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?1");
    st.bind(1, name);
    return st.step();
}

bool log_index_is_covering(Connection& conn) {
    auto st = conn.prepare("SELECT 1 FROM pragma_index_info(?1) WHERE name = 'finder'");
    st.bind(1, kLogIndexName);
    return st.step();
}

// Files written before the lean index set: the redundant indexes go and the
// log index is rebuilt wide, in one savepoint, so an interrupted open leaves
// either the old set or the new one.
void migrate_indexes(Connection& conn) {
    bool stale = !log_index_is_covering(conn);
    for (const char* name : kRedundantIndexes) stale = stale || index_exists(conn, name);
    if (!stale) return;
    conn.exec("SAVEPOINT index_migration");
    try {
        for (const char* name : kRedundantIndexes) conn.exec(fmt::format("DROP INDEX IF EXISTS {}", name));
        if (!log_index_is_covering(conn)) {
            conn.exec(fmt::format("DROP INDEX IF EXISTS {}", kLogIndexName));
            conn.exec(kLogIndexSql);
        }
        conn.exec("RELEASE index_migration");
    } catch (const SqliteError&) {
        try {
            conn.exec("ROLLBACK TO index_migration; RELEASE index_migration");
        } catch (const SqliteError&) {
        }
        throw;
    }
}

bool full_requeue_done(Connection& conn) {
    try {
        return conn.query_int("SELECT value = '3' FROM metadata WHERE key = 'desc_fts_pending_v1'").value_or(0) != 0;
    } catch (const SqliteError&) {
        return false;
    }
}

}  // namespace

Connection open_collection_connection(const std::filesystem::path& path, bool create) {
    const std::string& text = path.native();
    if (text.find('\0') != std::string::npos || !is_valid_utf8(text)) {
        throw SqliteError(SQLITE_CANTOPEN, "Der Pfad ist kein gültiger Unicode-Text");
    }
    // A device, folder or pipe is never a collection: SQLite would write its
    // schema into a device and leave a journal beside it ("/dev/zero-journal").
    std::error_code ec;
    const auto type = std::filesystem::status(path, ec).type();
    if (!ec && type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found) {
        throw SqliteError(SQLITE_CANTOPEN, "Der Pfad ist keine gewöhnliche Datei");
    }
    auto conn = create ? Connection::open(path) : Connection::open_existing(path);
    // Set explicitly: the distribution's build may default it on, and the
    // schema's triggers are written for the standard behaviour.
    conn.exec("PRAGMA recursive_triggers = OFF;");
    return conn;
}

Connection open_collection_or_fail(const std::filesystem::path& path, const char* text_format) {
    try {
        return open_collection_connection(path);
    } catch (const SqliteError& e) {
        throw UserError(fmt::format(fmt::runtime(text_format), path_text(path), e.what()));
    }
}

bool is_collection_file(Connection& conn) {
    // Reading the schema needs no write and works on any SQLite file.
    if (conn.query_int("SELECT COUNT(*) FROM sqlite_schema").value_or(0) == 0) return true;
    return conn.query_int("SELECT COUNT(*) FROM pragma_table_info('caches') WHERE name = 'gc_code' COLLATE NOCASE")
               .value_or(0) > 0;
}

void init_schema(Connection& conn) {
    step_or_throw("Datenbank-Schema konnte nicht initialisiert werden: {}", [&] {
        if (!is_collection_file(conn)) {
            throw UserError(fmt::format(
                "Die Datei '{}' ist keine Cache-Datenbank und wurde nicht verändert.", conn.path().string()));
        }
        conn.exec(kPragmaScript);
        if (conn.query_int("SELECT COUNT(*) FROM sqlite_schema").value_or(0) > 0) {
            // An existing collection: the statements only add what is missing,
            // and a read-only file must not need a write lock for them.
            conn.exec(kBaseScript);
            return;
        }
        Transaction tx(conn, "BEGIN IMMEDIATE");
        conn.exec(kBaseScript);
        tx.commit();
    });
    add_missing_columns(conn);
    step_or_throw("User-Flag-Index konnte nicht angelegt werden: {}",
                  [&] { conn.exec("CREATE INDEX IF NOT EXISTS idx_caches_user_flag ON caches(user_flag)"); });
    step_or_throw("Suchindex für Beschreibungen konnte nicht angelegt werden: {}",
                  [&] { conn.exec(kDescriptionIndexScript); });
    set_index_merge_width(conn);
    if (!full_requeue_done(conn)) {
        step_or_throw("Suchindex-Migration fehlgeschlagen: {}", [&] { conn.exec(kFullRequeueScript); });
    }
    step_or_throw("Index-Migration fehlgeschlagen: {}", [&] { migrate_indexes(conn); });
    try {
        conn.exec("INSERT OR REPLACE INTO metadata (key, value) VALUES ('schema_version', '10')");
    } catch (const SqliteError&) {
        // Nothing reads the version; the file is usable without it.
    }
}

}  // namespace sorvane::db
