// get_app_settings and save_app_settings: the settings dialog's two commands.
#include "core/app.h"
#include "core/app_settings.h"
#include "core/core_command_groups.h"

namespace sorvane {

void install_settings_commands(CommandTable& t) {
    t.implement("get_app_settings", [](CommandCall& c) -> Json {
        auto g = c.app.state().lock();
        return app_settings_to_json(settings_from_config(g->config));
    });
    t.set_record_reader("save_app_settings", "settings", record_reader(app_settings_record_spec()));
    t.implement("save_app_settings", [](CommandCall& c) -> Json {
        const AppSettings settings = normalise_app_settings(app_settings_from_record(c.record("settings")));
        auto g = c.app.state().lock();
        store_app_settings(g->config, settings);
        g->write_config();  // a failed write is logged there; the values hold for this run
        refresh_browser_settings(c.app.browser(), g->config);
        return app_settings_to_json(settings_from_config(g->config));
    });
}

}  // namespace sorvane
