// Commands of the collection files, the database status, the backup and the
// per-collection settings stores (table columns, pocket-query options).
#include "db/backup.h"
#include "db/collection_files.h"
#include "db/db_status.h"
#include "db/fts/description_drainer.h"
#include "db/pq_settings.h"
#include "db/table_columns.h"
#include "core/app.h"
#include "db/database_commands.h"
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

// The background drain of the description index stopped for a step that may
// close, replace, move or copy the collection file; afterwards it starts
// again for whatever collection is then open (when its queue is not empty).
class DrainStopped {
public:
    explicit DrainStopped(App& app) : app_(app) { fts::description_drainer(app_).stop(); }
    ~DrainStopped() {
        try {
            auto state = app_.state().lock();
            fts::description_drainer(app_).start_if_pending(*state);
        } catch (const std::exception&) {
            // No thread for the drain: the next import or reader of the index drains.
        }
    }
    DrainStopped(const DrainStopped&) = delete;
    DrainStopped& operator=(const DrainStopped&) = delete;

private:
    App& app_;
};

// A synchronous collection command: the AppState lock is held for its whole work.
template <typename F>
CommandHandler collection_command(const char* category, F work) {
    return [category, work](CommandCall& c) -> Json {
        const DrainStopped drain_stopped(c.app);
        return logged(category, [&] {
            auto state = c.app.state().lock();
            return work(c, *state);
        });
    };
}

}  // namespace

void add_database_commands(CommandTable& t) {
    t.add("get_db_status", CommandKind::Sync, {}, [](CommandCall& c) -> Json {
        auto state = c.app.state().lock();
        return db::build_database_status(*state);
    });
    t.add("open_database", CommandKind::Sync,
          {{"path", ArgType::String}},
          collection_command("db.open", [](CommandCall& c, AppStateInner& s) {
                    return db::open_database_at(s, c.str("path"));
                }));
    t.add("create_database", CommandKind::Sync,
          {{"name", ArgType::String}},
          collection_command("db.create", [](CommandCall& c, AppStateInner& s) {
                    return db::create_database(s, c.str("name"));
                }));
    t.add("delete_database", CommandKind::Sync,
          {{"path", ArgType::String}},
          collection_command("db.delete", [](CommandCall& c, AppStateInner& s) {
                    return db::delete_database(s, c.str("path"));
                }));
    t.add("rename_database", CommandKind::Sync,
          {{"path", ArgType::String}, {"newName", ArgType::String}},
          collection_command("db.rename", [](CommandCall& c, AppStateInner& s) {
                    return db::rename_database(s, c.str("path"), c.str("newName"));
                }));
    t.add("remove_recent_database", CommandKind::Sync, {{"path", ArgType::String}}, [](CommandCall& c) -> Json {
        const DrainStopped drain_stopped(c.app);
        auto state = c.app.state().lock();
        return db::remove_recent_database(*state, c.str("path"));
    });
    t.add("backup_database", CommandKind::Blocking,
          {{"sourcePath", ArgType::String}, {"targetPath", ArgType::String}},
          [](CommandCall& c) -> Json {
        const DrainStopped drain_stopped(c.app);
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

    t.add("get_table_columns", CommandKind::Sync, {}, [](CommandCall& c) -> Json {
        auto state = c.app.state().lock();
        auto text = db::load_table_columns(*state);
        return text ? Json(*text) : Json(nullptr);
    });
    t.add("save_table_columns", CommandKind::Sync, {{"configJson", ArgType::String}}, [](CommandCall& c) -> Json {
        auto state = c.app.state().lock();
        db::store_table_columns(*state, c.str("configJson"));
        return nullptr;
    });

    t.add("get_pq_housekeeping_settings", CommandKind::Sync, {}, [](CommandCall& c) -> Json {
        auto state = c.app.state().lock();
        return db::pq_housekeeping_settings_json(db::load_pq_settings(*state));
    });
    t.add("save_pq_housekeeping_settings", CommandKind::Sync,
          {{"settings", ArgType::Record, db::pq_housekeeping_settings_reader()}},
          [](CommandCall& c) -> Json {
        auto settings = db::pq_housekeeping_settings_from_value(c.record("settings"));
        auto state = c.app.state().lock();
        return db::pq_housekeeping_settings_json(db::save_pq_settings(*state, settings));
    });
}

}  // namespace sorvane
