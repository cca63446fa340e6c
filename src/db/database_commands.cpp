// Commands of the collection files, the database status, the backup and the
// per-collection settings stores (table columns, pocket-query options).
#include "db/backup.h"
#include "db/collection_files.h"
#include "db/db_status.h"
#include "db/pq_settings.h"
#include "db/table_columns.h"
#include "core/app.h"
#include "core/command_installers.h"
#include "core/error_log.h"
#include "core/user_error.h"

namespace sorvane {

namespace {

// Runs `work`; a failure it answers is first written to the error log under `category`.
template <typename F>
Json logged(const char* category, F&& work) {
    try {
        return work();
    } catch (const UserError& e) {
        write_error_log(category, e.what());
        throw;
    }
}

// A synchronous collection command: the AppState lock is held for its whole work.
template <typename F>
CommandHandler collection_command(const char* category, F work) {
    return [category, work](CommandCall& c) -> Json {
        return logged(category, [&] {
            auto state = c.app.state().lock();
            return work(c, *state);
        });
    };
}

}  // namespace

void install_database_commands(CommandTable& t) {
    t.implement("get_db_status", [](CommandCall& c) -> Json {
        auto state = c.app.state().lock();
        return db::build_database_status(*state);
    });
    t.implement("open_database", collection_command("db.open", [](CommandCall& c, AppStateInner& s) {
                    return db::open_database_at(s, c.str("path"));
                }));
    t.implement("create_database", collection_command("db.create", [](CommandCall& c, AppStateInner& s) {
                    return db::create_database(s, c.str("name"));
                }));
    t.implement("delete_database", collection_command("db.delete", [](CommandCall& c, AppStateInner& s) {
                    return db::delete_database(s, c.str("path"));
                }));
    t.implement("rename_database", collection_command("db.rename", [](CommandCall& c, AppStateInner& s) {
                    return db::rename_database(s, c.str("path"), c.str("newName"));
                }));
    t.implement("remove_recent_database", [](CommandCall& c) -> Json {
        auto state = c.app.state().lock();
        return db::remove_recent_database(*state, c.str("path"));
    });
    t.implement("backup_database", [](CommandCall& c) -> Json {
        try {
            return logged("db.backup", [&] {
                return Json(db::backup_database_blocking(c.app.state(), c.str("sourcePath"), c.str("targetPath")));
            });
        } catch (const UserError&) {
            throw;
        } catch (const std::exception& e) {
            // The copy itself broke down (not a failure it reports): answered, not logged.
            throw UserError(std::string("Backup-Task fehlgeschlagen: ") + e.what());
        }
    });

    t.implement("get_table_columns", [](CommandCall& c) -> Json {
        auto state = c.app.state().lock();
        auto text = db::load_table_columns(*state);
        return text ? Json(*text) : Json(nullptr);
    });
    t.implement("save_table_columns", [](CommandCall& c) -> Json {
        auto state = c.app.state().lock();
        db::store_table_columns(*state, c.str("configJson"));
        return nullptr;
    });

    t.set_record_reader("save_pq_housekeeping_settings", "settings", db::pq_housekeeping_settings_reader());
    t.implement("get_pq_housekeeping_settings", [](CommandCall& c) -> Json {
        auto state = c.app.state().lock();
        return db::pq_housekeeping_settings_json(db::load_pq_settings(*state));
    });
    t.implement("save_pq_housekeeping_settings", [](CommandCall& c) -> Json {
        auto settings = db::pq_housekeeping_settings_from_value(c.record("settings"));
        auto state = c.app.state().lock();
        return db::pq_housekeeping_settings_json(db::save_pq_settings(*state, settings));
    });
}

}  // namespace sorvane
