/*
 * Derives the settings from the stored configuration and replaces the browser's two dismissed
 * flags together, under the snapshot's own lock.
 */
#include "browser/browser_settings.h"

#include "core/app_settings.h"

namespace sorvane {

void refresh_browser_settings(BrowserState& browser, const PersistedConfig& config) {
    const AppSettings s = settings_from_config(config);
    // The order must follow the struct's fields: both are bools, so a swap would compile
    // unnoticed.
    browser.set_settings_snapshot({s.gc_profile_sync_dismissed_name, s.gc_profile_sync_dismissed_home});
}

}  // namespace sorvane
