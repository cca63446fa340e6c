// The interface's commands for the downloads: quick add, and removing a
// handed-over download after its import.
#include "browser/download_rules.h"
#include "browser/browser_state.h"
#include "browser/quick_add.h"
#include "core/app.h"
#include "browser/browser_commands.h"

namespace sorvane {

void add_browser_download_commands(CommandTable& t) {
    t.add("cleanup_browser_download", CommandKind::Sync, {{"path", ArgType::String}}, [](CommandCall& c) -> Json {
        browser::remove_download_inside(c.app.subsystem<BrowserState>().downloads_dir(), c.str("path"));
        return nullptr;
    });
    t.add("gc_browser_quick_add_cache", CommandKind::Async, {}, [](CommandCall& c) -> Json {
        browser::quick_add_cache(c.app);
        return nullptr;
    });
    t.add("gc_browser_quick_add_list", CommandKind::Async, {}, [](CommandCall& c) -> Json {
        browser::quick_add_list(c.app);
        return nullptr;
    });
}

}  // namespace sorvane
