/*
 * Builds the application around its host and state, and implements the state's config saving and
 * its checked access to the database connection.
 */
#include "core/app.h"

#include "core/error_log.h"
#include "core/user_error.h"

#include <thread>

namespace sorvane {

namespace {
// hardware_concurrency may return 0 when the count is unknown, which gives 2 workers; 32 gives 8.
unsigned worker_count() { return std::max(2u, std::min(8u, std::thread::hardware_concurrency())); }
}  // namespace

App::App(Host& host, std::unique_ptr<AppState> state)
    : host_(host),
      state_(std::move(state)),
      online_(default_online_services()),
      executor_(worker_count(), 16) {}

void AppStateInner::write_config() const {
    if (!write_config_file(config_path, config)) {
        write_error_log("config.write", "config.json konnte nicht geschrieben werden", config_path.string());
    }
}

db::Connection& AppStateInner::require_connection(const char* no_db_text) {
    if (!connection) throw UserError(no_db_text);
    return *connection;
}

}  // namespace sorvane
