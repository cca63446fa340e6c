#pragma once
// The operations on tabs that the commands, the macro bridge and the site
// imports call. The ones that change tabs take tab_ops_lock for their whole
// body; all of them block their calling thread (a worker or a blocking-pool
// thread, never the main thread) until done, so they serve the bridge's
// synchronous steps as they stand. Failures throw UserError.
#include "browser/tab_views.h"

#include <cstdint>
#include <string>

namespace sorvane {
class App;
}

namespace sorvane::browser {

inline constexpr std::size_t kMaxBrowserTabs = 15;
inline constexpr double kFallbackTopOffset = 115.0;

uint64_t open_new_tab(App& app, const std::string& url, bool make_active);
uint64_t navigate_active_tab(App& app, const std::string& url);
void select_tab(App& app, uint64_t id);
void close_tab(App& app, uint64_t id);
void reload_tab(App& app);
void tab_history_back(App& app);
void tab_history_forward(App& app);

// The commands' own steps: open a page (selecting a tab that shows it), load a
// site's start page in the active tab ("geocaching" or "project-gc").
void open_url(App& app, const std::string& url_text);
void open_preset(App& app, const std::string& site);

// A page asked for a new window: an http or https address becomes a new
// active tab (started as a task); the native window is always denied.
void handle_new_window(App& app, uint64_t tab_id, const std::string& url);
// A tab's page started or finished loading: the record follows it.
void handle_page_load(App& app, uint64_t tab_id, const std::string& url, PageLoadEvent event);
void handle_title_changed(App& app, uint64_t tab_id, const std::string& title);

// What create_tab registers on every tab's view.
TabViewHandlers tab_view_handlers(App& app, uint64_t tab_id);
// The script every tab's main frame gets at document start: the page scanner.
std::string tab_init_script(App& app);

// The position that close_tab makes active when the active tab at `index` of
// `count` tabs is closed: its right neighbour, or the new last tab.
std::size_t next_active_index(std::size_t index, std::size_t count);

}  // namespace sorvane::browser
