/*
 * Registers the commands that list, read, edit, mark and delete caches and their waypoints. A
 * handler takes its arguments from the CommandCall, works on the database while holding the guard
 * from the app state's lock, and returns its answer as Json. The single reads copy their rows into
 * local values under that guard and build the JSON after it is released. Commands that take a
 * record parse it before locking. Cache edits, marks and cache deletions run inside log_failures
 * under a label of their own, while the waypoint commands call their functions directly.
 */
#include "db/caches/bulk_update.h"
#include "db/caches/cache_edit.h"
#include "db/caches/cache_json.h"
#include "db/caches/cache_list.h"
#include "db/caches/cache_loaders.h"
#include "db/caches/delete_caches_by_code.h"
#include "db/caches/edit_support.h"
#include "db/caches/user_marks.h"
#include "db/caches/waypoint_edit.h"
#include "db/db_status.h"
#include "core/app.h"
#include "db/caches/cache_commands.h"
#include "core/record_reader.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <memory>

namespace sorvane {

namespace {

using namespace caches;

// Answered as JSON text written by the streaming writer as the rows are read
// (the list is far too large for a Json value, and no records are kept).
Json get_caches(CommandCall& c) {
    try {
        // The guard lives until the end of the try block, so the lock is held for the whole scan.
        // A null connection is no error here: the reader answers it with the text "[]".
        auto g = c.app.state().lock();
        c.answer_json_text = read_cache_list_json_text(g->connection.get());
    } catch (const UserError&) {
        // Must stay ahead of the general handler, so that a message already meant for the user is
        // passed on without the prefix added below.
        throw;
    } catch (const std::exception& e) {
        throw UserError(fmt::format("Lade-Task fehlgeschlagen: {}", e.what()));
    }
    // The list has already been left in answer_json_text; this null is not the answer itself.
    return nullptr;
}

// get_caches is the one command here registered as Blocking, as it scans the whole list. The
// others load the rows of a single code and are Sync.
void add_read_commands(CommandTable& t) {
    t.add("get_caches", CommandKind::Blocking, {}, get_caches);
    t.add("get_cache_detail", CommandKind::Sync, {{"gcCode", ArgType::String}}, [](CommandCall& c) -> Json {
        CacheRecord record;
        {
            // The inner block ends the guard's life before the conversion to JSON, which needs
            // only the local copy. The three commands below follow the same pattern.
            auto g = c.app.state().lock();
            record = load_cache_detail(*g, c.str("gcCode"));
        }
        return cache_record_to_json(record);
    });
    t.add("get_cache_logs", CommandKind::Sync, {{"gcCode", ArgType::String}}, [](CommandCall& c) -> Json {
        std::vector<CacheLog> logs;
        {
            auto g = c.app.state().lock();
            logs = load_cache_logs(*g, c.str("gcCode"));
        }
        return list_to_json(logs, cache_log_to_json);
    });
    t.add("get_cache_attributes", CommandKind::Sync, {{"gcCode", ArgType::String}}, [](CommandCall& c) -> Json {
        std::vector<CacheAttribute> attributes;
        {
            auto g = c.app.state().lock();
            attributes = load_cache_attributes(*g, c.str("gcCode"));
        }
        return list_to_json(attributes, cache_attribute_to_json);
    });
    t.add("get_waypoints", CommandKind::Sync, {{"parentGcCode", ArgType::String}}, [](CommandCall& c) -> Json {
        std::vector<Waypoint> waypoints;
        {
            auto g = c.app.state().lock();
            waypoints = load_waypoints(*g, c.str("parentGcCode"));
        }
        return list_to_json(waypoints, waypoint_to_json);
    });
}

void add_edit_commands(CommandTable& t) {

    t.add("create_cache", CommandKind::Sync,
          {{"data", ArgType::Record, record_reader(update_geocache_spec())}},
          [](CommandCall& c) -> Json {
        // Parsed before the lock is taken, so a record that cannot be read fails without holding
        // it. Such a failure also lies outside log_failures.
        auto data = update_geocache_from_json(c.record("data"));
        auto g = c.app.state().lock();
        return log_failures("cache.create", [&] { return create_cache(*g, data); });
    });
    t.add("update_cache", CommandKind::Sync,
          {{"data", ArgType::Record, record_reader(update_geocache_spec())}},
          [](CommandCall& c) -> Json {
        auto data = update_geocache_from_json(c.record("data"));
        auto g = c.app.state().lock();
        return log_failures("cache.update", [&] { return update_cache(*g, data); });
    });
    t.add("bulk_update_caches", CommandKind::Sync,
          {{"request", ArgType::Record, record_reader(bulk_update_request_spec())}},
          [](CommandCall& c) -> Json {
        auto request = bulk_update_request_from_json(c.record("request"));
        auto g = c.app.state().lock();
        // The return type is written out because a lambda with two returns must deduce the same
        // type from both, and the literal 0 alone would give int.
        return log_failures("cache.bulk_update", [&]() -> uint64_t {
            // An empty change answers 0 before require_connection is reached, so it needs no open
            // database.
            if (bulk_update_changes_nothing(request)) return 0;
            return bulk_update_caches(g->require_connection(kNoActiveDb), request);
        });
    });
}

void add_mark_and_delete_commands(CommandTable& t) {
    t.add("set_cache_user_flag", CommandKind::Sync,
          {{"gcCode", ArgType::String}, {"userFlag", ArgType::Bool}},
          [](CommandCall& c) -> Json {
        auto g = c.app.state().lock();
        // require_connection is called inside the lambda so that a missing database passes through
        // log_failures like a failed write.
        return log_failures("cache.set_user_flag", [&] {
            return set_cache_user_flag(g->require_connection(kNoActiveDb), c.str("gcCode"), c.boolean("userFlag"));
        });
    });
    t.add("clear_all_user_flags", CommandKind::Sync, {}, [](CommandCall& c) -> Json {
        auto g = c.app.state().lock();
        return log_failures("cache.clear_user_flags",
                            [&] { return clear_all_user_flags(g->require_connection(kNoActiveDb)); });
    });
    t.add("set_cache_personal_note", CommandKind::Sync,
          {{"gcCode", ArgType::String}, {"personalNote", ArgType::OptString}},
          [](CommandCall& c) -> Json {
        auto g = c.app.state().lock();
        auto note = log_failures("cache.set_personal_note", [&] {
            return set_cache_personal_note(g->require_connection(kNoActiveDb), c.str("gcCode"),
                                           c.opt_str("personalNote"));
        });
        // The answer is the note as set_cache_personal_note returns it, not the argument; no note
        // becomes JSON null.
        return note ? Json(*note) : Json(nullptr);
    });
    // One cache as a list of one: all of its rows go in one transaction.
    t.add("delete_cache", CommandKind::Sync, {{"gcCode", ArgType::String}}, [](CommandCall& c) -> Json {
        auto g = c.app.state().lock();
        // Answers the number from count_caches after the deletion, unlike delete_caches below,
        // which answers the result of the deletion itself. Both steps run under one guard.
        return log_failures("cache.delete", [&] {
            delete_caches_by_code(*g, {c.str("gcCode")});
            return db::count_caches(*g);
        });
    });
    t.add("delete_caches", CommandKind::Sync, {{"gcCodes", ArgType::ListString}}, [](CommandCall& c) -> Json {
        auto g = c.app.state().lock();
        return log_failures("cache.delete_many", [&] { return delete_caches_by_code(*g, c.strings("gcCodes")); });
    });
}

void add_waypoint_commands(CommandTable& t) {
    t.add("save_waypoint", CommandKind::Sync,
          {{"data", ArgType::Record, record_reader(save_waypoint_request_spec())}},
          [](CommandCall& c) -> Json {
        // Parsed before locking, as in the cache edits. The stored waypoint is then copied out, so
        // its JSON is built without the lock.
        auto request = save_waypoint_request_from_json(c.record("data"));
        Waypoint stored;
        {
            auto g = c.app.state().lock();
            stored = save_waypoint(*g, request);
        }
        return waypoint_to_json(stored);
    });
    // parentGcCode (optional) keeps the deletion to that cache's waypoints.
    t.add("delete_waypoint", CommandKind::Sync,
          {{"code", ArgType::String}, {"parentGcCode", ArgType::OptString}},
          [](CommandCall& c) -> Json {
        auto g = c.app.state().lock();
        return delete_waypoint(*g, c.str("code"), c.opt_str("parentGcCode"));
    });
}

}  // namespace

// The four helpers are local to this file, so a new group of commands is reachable only once it is
// called here.
void add_cache_commands(CommandTable& t) {
    add_read_commands(t);
    add_edit_commands(t);
    add_mark_and_delete_commands(t);
    add_waypoint_commands(t);
}

}  // namespace sorvane
