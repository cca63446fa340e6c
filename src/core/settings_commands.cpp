// get_app_settings and save_app_settings: the settings dialog's two commands.
#include "core/app.h"
#include "core/app_settings.h"
#include "core/core_commands.h"

namespace sorvane {

void add_settings_commands(CommandTable& t) {
    t.add("get_app_settings", CommandKind::Sync, {}, [](CommandCall& c) -> Json {
        auto g = c.app.state().lock();
        return app_settings_to_json(settings_from_config(g->config));
    });
    t.add("save_app_settings", CommandKind::Sync,
          {{"settings", ArgType::Record, record_reader(app_settings_record_spec())}},
          [](CommandCall& c) -> Json {
        const AppSettings settings = normalise_app_settings(app_settings_from_record(c.record("settings")));
        auto g = c.app.state().lock();
        store_app_settings(g->config, settings);
        g->write_config();  // a failed write is logged there; the values hold for this run
        c.app.settings_saved(g->config);
        return app_settings_to_json(settings_from_config(g->config));
    });
}

}  // namespace sorvane
