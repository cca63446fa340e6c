#include "db/collection_files.h"

#include "db/collection_paths.h"
#include "db/db_status.h"
#include "db/open_connections.h"
#include "db/recent_list.h"
#include "db/schema.h"
#include "core/app_state.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>

namespace fs = std::filesystem;

namespace sorvane::db {

namespace {

void make_active(AppStateInner& state, Connection conn, const fs::path& path) {
    state.connection = std::make_unique<Connection>(std::move(conn));
    state.config.active_db = path;
}

void close_active(AppStateInner& state) {
    state.connection.reset();
    state.config.active_db.reset();
}

bool names_active(const AppStateInner& state, const fs::path& path) {
    const auto& active = state.config.active_db;
    return active && (same_collection_path(*active, path) || same_file(*active, path));
}

// A file the program knows as a collection: the active one, one of the recent
// list, or one in the databases folder.
bool is_known_collection(const AppStateInner& state, const fs::path& path) {
    return names_active(state, path) || in_recent_list(state.config.recent_dbs, path) ||
           lies_directly_in(path, state.databases_dir);
}

// Refuses a destructive step on a file that is not a known collection, not an
// SQLite file, or held open by another connection of the program. `done` is
// the participle of the refused step ("gelöscht", "umbenannt").
void check_may_change(const AppStateInner& state, const fs::path& path, const char* done) {
    const std::string text = path_text(path);
    if (!is_known_collection(state, path)) {
        throw UserError(fmt::format("Die Datei '{}' ist keine bekannte Datenbank und wurde nicht {}.", text, done));
    }
    if (!is_sqlite_file(path)) {
        throw UserError(fmt::format("Die Datei '{}' ist keine SQLite-Datenbank und wurde nicht {}.", text, done));
    }
    if (is_collection_held_open(path)) {
        throw UserError(fmt::format(
            "Die Datenbank '{}' ist noch von einem anderen Vorgang geöffnet und wurde nicht {}.", text, done));
    }
}

void remove_quietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

void checkpoint_quietly(Connection& conn) {
    try {
        conn.exec("PRAGMA wal_checkpoint(TRUNCATE);");
    } catch (const SqliteError&) {
        // Whatever stays in the log is carried along with the file below.
    }
}

// Moves without replacing an existing file; `replace_same` allows the one case
// where the target name already leads to this very file (a letter-case rename
// on a case-insensitive file system). Returns the error text or empty.
std::string move_file(const fs::path& from, const fs::path& to, bool replace_same) {
    int rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), replace_same ? 0 : RENAME_NOREPLACE);
    if (rc != 0 && !replace_same && (errno == EINVAL || errno == ENOSYS)) {
        // File system without the no-replace flag: the existence check before holds.
        rc = ::rename(from.c_str(), to.c_str());
    }
    return rc == 0 ? std::string() : std::string(std::strerror(errno));
}

// Moves a write-ahead log that still holds pages along with its file. A log
// or index file already lying under the new name belongs to no file there and
// would be read as part of the renamed one, so it goes.
void carry_wal(const fs::path& old_path, const fs::path& new_path, bool new_name_is_other_file) {
    if (new_name_is_other_file) {
        remove_quietly(shm_path(new_path));
        remove_quietly(wal_path(new_path));
    }
    const fs::path wal = wal_path(old_path);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(wal, ec))) return;
    auto size = fs::file_size(wal, ec);
    if (!ec && size > 0) {
        fs::rename(wal, wal_path(new_path), ec);
    } else {
        remove_quietly(wal);
    }
}

// The extension a renamed file keeps: its own when it is valid text, else "db".
std::string kept_extension(const fs::path& path) {
    auto ext = file_extension(path);
    return ext && !ext->empty() && is_valid_utf8(*ext) ? *ext : "db";
}

fs::path renamed_path(const fs::path& path, std::string_view new_name, std::string_view extension) {
    if (!path.has_relative_path()) throw UserError("Zielordner der Datenbank konnte nicht ermittelt werden.");
    return path.parent_path() / (std::string(new_name) + "." + std::string(extension));
}

// The file renamed but not reopened, or the rename undone: reopen what is there.
void reopen_quietly(AppStateInner& state, const fs::path& path) {
    try {
        auto conn = open_collection_connection(path);
        try {
            init_schema(conn);
        } catch (const UserError&) {
            // The result is ignored: the collection was usable before the rename.
        }
        state.connection = std::make_unique<Connection>(std::move(conn));
    } catch (const SqliteError&) {
        state.connection.reset();
    }
}

// Opens the file and brings its schema up to date; only then does it replace
// the active collection. Puts it at the front of the recent list and saves.
Json activate(AppStateInner& state, const fs::path& path, const char* open_failure_text) {
    auto conn = open_collection_or_fail(path, open_failure_text);
    init_schema(conn);
    make_active(state, std::move(conn), path);
    add_recent_database(state, path);
    state.write_config();
    return build_database_status(state);
}

}  // namespace

Json open_database_at(AppStateInner& state, const fs::path& path) {
    const std::string text = path_text(path);
    if (!path_exists(path)) throw UserError(fmt::format("Datenbankdatei '{}' wurde nicht gefunden.", text));
    return activate(state, path, "SQLite-Datenbank '{}' konnte nicht geöffnet werden: {}");
}

Json create_database(AppStateInner& state, std::string_view raw_name) {
    const std::string name = normalize_database_name(raw_name);
    std::error_code ec;
    fs::create_directories(state.databases_dir, ec);
    const fs::path path = state.databases_dir / (name + ".db");
    if (path_exists(path)) throw UserError(fmt::format("Eine Datenbank mit dem Namen '{}' existiert bereits.", name));
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
        throw UserError(
            fmt::format("Ordner '{}' konnte nicht erstellt werden: {}", path_text(path.parent_path()), ec.message()));
    }
    return activate(state, path, "SQLite-Datenbank '{}' konnte nicht angelegt werden: {}");
}

Json delete_database(AppStateInner& state, const fs::path& path) {
    const bool exists = path_exists(path);
    const bool known = is_known_collection(state, path);
    if (exists) check_may_change(state, path, "gelöscht");
    if (names_active(state, path)) close_active(state);
    if (exists) {
        std::error_code ec;
        fs::remove(path, ec);
        if (ec) {
            throw UserError(
                fmt::format("Datenbankdatei '{}' konnte nicht gelöscht werden: {}", path_text(path), ec.message()));
        }
    }
    if (known) {
        // Companions only of a known collection: the path comes from the page.
        remove_quietly(wal_path(path));
        remove_quietly(shm_path(path));
    }
    remove_recent_entries(state.config.recent_dbs, path);
    state.write_config();
    return build_database_status(state);
}

Json rename_database(AppStateInner& state, const fs::path& path, std::string_view raw_new_name) {
    if (!path_exists(path)) throw UserError(fmt::format("Datenbankdatei '{}' wurde nicht gefunden.", path_text(path)));
    const std::string extension = kept_extension(path);
    const std::string name = normalize_database_name(raw_new_name, extension);
    const fs::path new_path = renamed_path(path, name, extension);
    if (path.native() == new_path.native()) return build_database_status(state);

    // Linux names are case-sensitive: "a.db" beside "A.db" is another file and
    // is never replaced. Only when the new name leads to this very file (a
    // case-insensitive file system) does the rename go ahead.
    const bool same_target = same_file(path, new_path);
    if (path_exists(new_path) && !same_target) {
        throw UserError(fmt::format("Eine Datenbank mit dem Namen '{}' existiert bereits.", name));
    }
    check_may_change(state, path, "umbenannt");

    const bool was_active = names_active(state, path);
    if (was_active) {
        if (state.connection) checkpoint_quietly(*state.connection);
        state.connection.reset();
    } else {
        try {
            auto temp = open_collection_connection(path);
            checkpoint_quietly(temp);
        } catch (const SqliteError&) {
            // Not settled: the log file is moved along with the file below.
        }
    }
    remove_quietly(shm_path(path));

    if (auto err = move_file(path, new_path, same_target); !err.empty()) {
        if (was_active) reopen_quietly(state, path);
        throw UserError(fmt::format("Datenbank '{}' konnte nicht umbenannt werden: {}", path_text(path), err));
    }
    carry_wal(path, new_path, !same_target);
    rename_recent_entries(state.config.recent_dbs, path, new_path);

    if (was_active) {
        auto conn = open_collection_or_fail(new_path, "Umbenannte Datenbank '{}' konnte nicht geöffnet werden: {}");
        init_schema(conn);
        make_active(state, std::move(conn), new_path);
    }
    state.write_config();
    return build_database_status(state);
}

Json remove_recent_database(AppStateInner& state, const fs::path& path) {
    remove_recent_entries(state.config.recent_dbs, path);
    const auto& active = state.config.active_db;
    if (active && same_collection_path(*active, path)) close_active(state);
    state.write_config();
    return build_database_status(state);
}

}  // namespace sorvane::db
