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
#include "core/command_installers.h"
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
        auto g = c.app.state().lock();
        c.answer_json_text = read_cache_list_json_text(g->connection.get());
    } catch (const UserError&) {
        throw;
    } catch (const std::exception& e) {
        throw UserError(fmt::format("Lade-Task fehlgeschlagen: {}", e.what()));
    }
    return nullptr;
}

void install_read_commands(CommandTable& t) {
    t.implement("get_caches", get_caches);
    t.implement("get_cache_detail", [](CommandCall& c) -> Json {
        CacheRecord record;
        {
            auto g = c.app.state().lock();
            record = load_cache_detail(*g, c.str("gcCode"));
        }
        return cache_record_to_json(record);
    });
    t.implement("get_cache_logs", [](CommandCall& c) -> Json {
        std::vector<CacheLog> logs;
        {
            auto g = c.app.state().lock();
            logs = load_cache_logs(*g, c.str("gcCode"));
        }
        return list_to_json(logs, cache_log_to_json);
    });
    t.implement("get_cache_attributes", [](CommandCall& c) -> Json {
        std::vector<CacheAttribute> attributes;
        {
            auto g = c.app.state().lock();
            attributes = load_cache_attributes(*g, c.str("gcCode"));
        }
        return list_to_json(attributes, cache_attribute_to_json);
    });
    t.implement("get_waypoints", [](CommandCall& c) -> Json {
        std::vector<Waypoint> waypoints;
        {
            auto g = c.app.state().lock();
            waypoints = load_waypoints(*g, c.str("parentGcCode"));
        }
        return list_to_json(waypoints, waypoint_to_json);
    });
}

void install_edit_commands(CommandTable& t) {
    t.set_record_reader("create_cache", "data", record_reader(update_geocache_spec()));
    t.set_record_reader("update_cache", "data", record_reader(update_geocache_spec()));
    t.set_record_reader("bulk_update_caches", "request", record_reader(bulk_update_request_spec()));

    t.implement("create_cache", [](CommandCall& c) -> Json {
        auto data = update_geocache_from_json(c.record("data"));
        auto g = c.app.state().lock();
        return log_failures("cache.create", [&] { return create_cache(*g, data); });
    });
    t.implement("update_cache", [](CommandCall& c) -> Json {
        auto data = update_geocache_from_json(c.record("data"));
        auto g = c.app.state().lock();
        return log_failures("cache.update", [&] { return update_cache(*g, data); });
    });
    t.implement("bulk_update_caches", [](CommandCall& c) -> Json {
        auto request = bulk_update_request_from_json(c.record("request"));
        auto g = c.app.state().lock();
        return log_failures("cache.bulk_update", [&] { return bulk_update_caches(*g, request); });
    });
}

void install_mark_and_delete_commands(CommandTable& t) {
    t.implement("set_cache_user_flag", [](CommandCall& c) -> Json {
        auto g = c.app.state().lock();
        return log_failures("cache.set_user_flag",
                            [&] { return set_cache_user_flag(*g, c.str("gcCode"), c.boolean("userFlag")); });
    });
    t.implement("clear_all_user_flags", [](CommandCall& c) -> Json {
        auto g = c.app.state().lock();
        return log_failures("cache.clear_user_flags", [&] { return clear_all_user_flags(*g); });
    });
    t.implement("set_cache_personal_note", [](CommandCall& c) -> Json {
        auto g = c.app.state().lock();
        auto note = log_failures("cache.set_personal_note", [&] {
            return set_cache_personal_note(*g, c.str("gcCode"), c.opt_str("personalNote"));
        });
        return note ? Json(*note) : Json(nullptr);
    });
    // One cache as a list of one: all of its rows go in one transaction.
    t.implement("delete_cache", [](CommandCall& c) -> Json {
        auto g = c.app.state().lock();
        return log_failures("cache.delete", [&] {
            delete_caches_by_code(*g, {c.str("gcCode")});
            return db::count_caches(*g);
        });
    });
    t.implement("delete_caches", [](CommandCall& c) -> Json {
        auto g = c.app.state().lock();
        return log_failures("cache.delete_many", [&] { return delete_caches_by_code(*g, c.strings("gcCodes")); });
    });
}

void install_waypoint_commands(CommandTable& t) {
    t.set_record_reader("save_waypoint", "data", record_reader(save_waypoint_request_spec()));
    t.implement("save_waypoint", [](CommandCall& c) -> Json {
        auto request = save_waypoint_request_from_json(c.record("data"));
        Waypoint stored;
        {
            auto g = c.app.state().lock();
            stored = save_waypoint(*g, request);
        }
        return waypoint_to_json(stored);
    });
    t.implement("delete_waypoint", [](CommandCall& c) -> Json {
        auto g = c.app.state().lock();
        return delete_waypoint(*g, c.str("code"), c.opt_str("parentGcCode"));
    });
}

}  // namespace

void install_cache_commands(CommandTable& t) {
    install_read_commands(t);
    install_edit_commands(t);
    install_mark_and_delete_commands(t);
    install_waypoint_commands(t);
}

}  // namespace sorvane
