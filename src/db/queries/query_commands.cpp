#include "db/queries/own_log_stats.h"
#include "core/app.h"
#include "core/command_installers.h"

namespace sorvane {

void install_query_commands(CommandTable& t) {
    t.implement("get_own_log_stats", [](CommandCall& c) -> Json {
        auto state = c.app.state().lock();
        return queries::own_log_stats(*state, c.opt_str("cacherName"), c.opt_strings("gcCodes"));
    });
}

}  // namespace sorvane
