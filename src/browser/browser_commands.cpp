// The browser's commands of the interface: show and lay out the tabs, open,
// select, close and navigate them.
#include "browser/browser_log.h"
#include "browser/browser_url.h"
#include "browser/site_origins.h"
#include "browser/tab_operations.h"
#include "browser/tabs.h"
#include "core/app.h"
#include "browser/browser_commands.h"
#include "core/user_error.h"

#include <mutex>

namespace sorvane {

// Each row names a command, its typed arguments and a handler that passes them on to the tab
// operations. The handlers answer null on success and let a UserError travel on to whoever runs
// the command. The names given to the argument getters must match those declared in the same row.
void add_browser_commands(CommandTable& t) {
    using namespace browser;
    t.add("gc_browser_sync", CommandKind::Async,
          {{"visible", ArgType::Bool}, {"topOffset", ArgType::F64}},
          [](CommandCall& c) -> Json {
        BrowserState& state = c.app.subsystem<BrowserState>();
        try {
            // This handler takes the tab operations lock itself, around the whole of
            // ensure_browser. The guard lives inside the try block, so the lock is already
            // released when the catch below writes to the log.
            std::lock_guard lock(state.tab_ops_lock());
            ensure_browser(c.app, c.boolean("visible"), c.f64("topOffset"));
        } catch (const UserError& e) {
            // Marked as an error, so the line goes to error.log as well; the rethrow still lets
            // the caller see the failure. Other exception types pass by without this line.
            write_browser_log(state, std::string("gc_browser_sync error: ") + e.what(), LogKind::Error);
            throw;
        }
        return nullptr;
    });
    t.add("gc_browser_open_url", CommandKind::Async, {{"url", ArgType::String}}, [](CommandCall& c) -> Json {
        open_url(c.app, c.str("url"));
        return nullptr;
    });
    t.add("gc_browser_open_preset", CommandKind::Async, {{"site", ArgType::String}}, [](CommandCall& c) -> Json {
        open_preset(c.app, c.str("site"));
        return nullptr;
    });
    t.add("gc_browser_new_tab", CommandKind::Async, {{"url", ArgType::OptString}}, [](CommandCall& c) -> Json {
        std::string text = c.opt_str("url").value_or("");
        // A missing address and one of blanks only both mean the start page, which is chosen from
        // the configured sites. Other text goes on as typed, since check_target_url trims it and
        // refuses anything but http and https.
        if (text.find_first_not_of(" \t\r\n\f\v") == std::string::npos) text = default_start_page(c.app.online().sites);
        open_new_tab(c.app, check_target_url(text).text, true);
        return nullptr;
    });
    t.add("gc_browser_reload", CommandKind::Async, {}, [](CommandCall& c) -> Json {
        reload_tab(c.app);
        return nullptr;
    });
    t.add("gc_browser_go_back", CommandKind::Async, {}, [](CommandCall& c) -> Json {
        tab_history_back(c.app);
        return nullptr;
    });
    t.add("gc_browser_go_forward", CommandKind::Async, {}, [](CommandCall& c) -> Json {
        tab_history_forward(c.app);
        return nullptr;
    });
    t.add("gc_browser_close_tab", CommandKind::Async, {{"tabId", ArgType::U64}}, [](CommandCall& c) -> Json {
        close_tab(c.app, c.u64("tabId"));
        return nullptr;
    });
    t.add("gc_browser_select_tab", CommandKind::Async, {{"tabId", ArgType::U64}}, [](CommandCall& c) -> Json {
        select_tab(c.app, c.u64("tabId"));
        return nullptr;
    });
}

}  // namespace sorvane
