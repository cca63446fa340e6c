// The filter's two back-end commands: description rules and log rules.
#include "db/fts/description_drainer.h"
#include "db/fts/description_rules.h"
#include "db/fts/filter_records.h"
#include "db/fts/log_filter.h"
#include "core/app.h"
#include "db/fts/description_commands.h"
#include "core/record_reader.h"
#include "core/user_error.h"

namespace sorvane {
namespace {

// A failure that is not a database step's (out of memory and the like) is
// answered with the task's own failure text.
template <class Work>
Json run_filter_task(const char* failure_prefix, Work&& work) {
    try {
        return Json(work());
    } catch (const UserError&) {
        throw;
    } catch (const std::exception& e) {
        throw UserError(std::string(failure_prefix) + e.what());
    }
}

}  // namespace

void add_description_commands(CommandTable& t) {
    t.add("match_description_rules", CommandKind::Blocking,
          {{"groups", ArgType::ListRecord, record_reader(fts::description_filter_group_spec())}},
          [](CommandCall& c) -> Json {
        return run_filter_task("Filter-Task fehlgeschlagen: ", [&] {
            const auto groups = fts::description_groups_from_json(c.record("groups"));
            auto guard = c.app.state().lock();
            return fts::match_description_rules_body(*guard, groups);
        });
    });

    // The state the event "search-index-state" tells, for a page that loads later.
    t.add("get_search_index_state", CommandKind::Sync, {}, [](CommandCall& c) -> Json {
        return Json{{"building", fts::description_drainer(c.app).building()}};
    });

    t.add("match_log_filter", CommandKind::Blocking,
          {{"groups", ArgType::ListRecord, record_reader(fts::log_filter_group_spec())}},
          [](CommandCall& c) -> Json {
        return run_filter_task("Log-Filter-Task fehlgeschlagen: ", [&] {
            return fts::match_log_filter_blocking(c.app.state(), fts::log_groups_from_json(c.record("groups")));
        });
    });
}

}  // namespace sorvane
