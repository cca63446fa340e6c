// The interface's commands for the downloads: quick add, and removing a
// handed-over download after its import.
#include "browser/download_rules.h"
#include "browser/quick_add.h"
#include "core/app.h"
#include "core/command_installers.h"

namespace sorvane {

void install_browser_download_commands(CommandTable& t) {
    t.implement("cleanup_browser_download", [](CommandCall& c) -> Json {
        browser::remove_download_inside(c.app.browser().downloads_dir(), c.str("path"));
        return nullptr;
    });
    t.implement("gc_browser_quick_add_cache", [](CommandCall& c) -> Json {
        browser::quick_add_cache(c.app);
        return nullptr;
    });
    t.implement("gc_browser_quick_add_list", [](CommandCall& c) -> Json {
        browser::quick_add_list(c.app);
        return nullptr;
    });
}

}  // namespace sorvane
