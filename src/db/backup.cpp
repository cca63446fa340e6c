#include "db/backup.h"

#include "db/collection_paths.h"
#include "db/open_connections.h"
#include "db/schema.h"
#include "core/app_state.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sorvane::db {

namespace {

fs::path with_extension_of(const fs::path& target, const fs::path& source) {
    if (file_extension(target)) return target;  // also an empty one ("x.")
    auto ext = file_extension(source);
    std::string extension = ext && !ext->empty() && is_valid_utf8(*ext) ? *ext : "db";
    return fs::path(target.native() + "." + extension);
}

// The target is a collection file that a connection of the program uses now.
bool is_open_collection(const AppStateInner& state, const fs::path& target) {
    if (is_collection_held_open(target)) return true;
    const auto& active = state.config.active_db;
    if (!active || !state.connection) return false;
    return is_collection_or_companion(*active, target);
}

// A fresh, unused name beside the target for the copy in progress.
fs::path temporary_beside(const fs::path& target) {
    // Absolute, so that SQLite never reads the name as a URI.
    const fs::path folder = normal_path(target).parent_path();
    std::string pattern = (folder / ("." + target.filename().native() + ".backup-XXXXXX")).native();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw UserError(fmt::format("Backup konnte nicht erstellt werden: {}", std::strerror(errno)));
    ::close(fd);
    // SQLite writes the copy into a file that does not exist or is empty; the
    // empty file keeps the name reserved.
    return fs::path(pattern);
}

void vacuum_into(Connection& conn, const fs::path& into) {
    try {
        auto st = conn.prepare("VACUUM INTO ?1");
        st.bind(1, path_text(into));
        st.run();
    } catch (const SqliteError& e) {
        throw UserError(fmt::format("Backup konnte nicht erstellt werden: {}", e.what()));
    }
}

void copy_source(AppStateInner& state, const fs::path& source, const fs::path& into) {
    const auto& active = state.config.active_db;
    if (active && state.connection && (same_collection_path(*active, source) || same_file(*active, source))) {
        vacuum_into(*state.connection, into);
        return;
    }
    auto own = open_collection_or_fail(source, "Quelldatenbank '{}' konnte nicht geöffnet werden: {}");
    vacuum_into(own, into);
}

}  // namespace

std::string backup_database_blocking(AppState& app_state, const fs::path& source, const fs::path& raw_target) {
    auto state = app_state.lock();
    if (!path_exists(source)) {
        throw UserError(fmt::format("Datenbankdatei '{}' wurde nicht gefunden.", path_text(source)));
    }
    const fs::path target = with_extension_of(raw_target, source);
    if (is_collection_or_companion(source, target)) {
        throw UserError("Zielpfad für das Backup darf nicht mit der Quelldatenbank identisch sein.");
    }
    if (is_open_collection(*state, target)) {
        throw UserError(fmt::format(
            "Zielpfad für das Backup ist eine geöffnete Datenbank und wird nicht überschrieben: '{}'",
            path_text(target)));
    }
    if (target.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            throw UserError(fmt::format("Zielordner '{}' konnte nicht erstellt werden: {}",
                                        path_text(target.parent_path()), ec.message()));
        }
    }

    const fs::path partial = temporary_beside(target);
    try {
        copy_source(*state, source, partial);
    } catch (...) {
        std::error_code ec;
        fs::remove(partial, ec);
        throw;
    }
    std::error_code ec;
    fs::rename(partial, target, ec);
    if (ec) {
        fs::remove(partial, ec);
        throw UserError(fmt::format("Vorhandene Zieldatei '{}' konnte nicht überschrieben werden: {}",
                                    path_text(target), ec.message()));
    }
    // Stale companions of an earlier file at the target would be read as part
    // of the new copy.
    fs::remove(wal_path(target), ec);
    fs::remove(shm_path(target), ec);
    return path_text(target);
}

}  // namespace sorvane::db
