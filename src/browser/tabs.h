#pragma once
// The browser's tabs: the layout below the panel's strip, the tab records and
// their summary for the interface, the creation of a tab, and ensure_browser.
// The later parts of the browser (page scripts, downloads, quick add, the site
// imports, the macro bridge) build on these and on tab_operations.h.
#include "browser/browser_state.h"
#include "browser/tab_views.h"

#include <optional>
#include <string>
#include <vector>

namespace sorvane {
class App;
}

namespace sorvane::browser {

inline constexpr const char* kTabLabelPrefix = "gc-browser-tab-";
inline constexpr const char* kTabsChangedEvent = "gc-browser-tabs-changed";
inline constexpr const char* kNoMainWindow = "Hauptfenster nicht gefunden.";

// Where the tab view lies for a requested top offset, in logical pixels.
struct LayoutBox {
    double width = 1, height = 1, top = 1, view_height = 1;
};

// The layout arithmetic: scale (1 when unknown), sizes at least 1, the top
// clamped into the window (a top that is not a number counts as 1).
LayoutBox layout_box(const WindowInnerSize& size, double top_offset);

// Reads the main window's size through the views (main thread) and lays it
// out; throws UserError "Fenstergröße konnte nicht gelesen werden: {cause}".
LayoutBox read_main_window_size(App& app, double top_offset);

struct TabHandle {
    uint64_t id = 0;
    std::string label;
};

std::optional<TabHandle> active_tab(BrowserState& state);
std::vector<TabHandle> list_tab_handles(BrowserState& state);
std::optional<std::string> get_initial_url(BrowserState& state);  // takes it
void set_initial_url(BrowserState& state, std::string url);
std::optional<PageFavoriteSnapshot> active_tab_favorite_points(BrowserState& state);

// The TabSummary list: id, url, title, loading, hasGpxDownload, quickAddKind, gcCode.
Json build_tab_list(const std::vector<BrowserTab>& tabs);
// Sends gc-browser-tabs-changed {tabs, activeTabId} to the window "main".
void emit_tabs_changed(App& app);

// Shows (laying out, creating the first tab) or hides the browser. The caller
// holds tab_ops_lock. Throws UserError with the texts of the layout.
void ensure_browser(App& app, bool visible, double top_offset);

// Creates a tab and its view; the caller holds tab_ops_lock. Throws UserError
// "Browser-Tab konnte nicht erstellt werden: {cause}" (the record is gone again).
uint64_t create_tab(App& app, const std::string& url, double top, double width, double view_height,
                    bool make_active);

// After a resize of the main window: lays the visible browser out again, as a
// task of its own; resizes that come while one waits are folded into it.
void relayout_after_resize(App& app);

}  // namespace sorvane::browser
