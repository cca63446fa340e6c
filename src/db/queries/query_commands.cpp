#include "db/queries/own_log_stats.h"
#include "core/app.h"
#include "db/queries/query_commands.h"

namespace sorvane {

void add_query_commands(CommandTable& t) {
    // On the blocking pool: a large collection would freeze the windows on
    // every filter change if it ran on the main thread.
    t.add("get_own_log_stats", CommandKind::Blocking,
          {{"cacherName", ArgType::OptString}, {"gcCodes", ArgType::OptListString}},
          [](CommandCall& c) -> Json {
        auto state = c.app.state().lock();
        return queries::own_log_stats(*state, c.opt_str("cacherName"), c.opt_strings("gcCodes"));
    });
}

}  // namespace sorvane
