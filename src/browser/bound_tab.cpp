/*
 * Reads and steers one tab by its id, whichever tab is active. A snapshot is copied out under the
 * tab lock. A navigation checks the address, rewrites the tab's record, announces the change and
 * then has the view load the page on the main thread, holding the tab operations lock throughout
 * so that no other holder can step in between.
 */
#include "browser/bound_tab.h"

#include "browser/browser_url.h"
#include "browser/tabs.h"
#include "core/app.h"
#include "core/main_thread.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <mutex>

namespace sorvane::browser {

std::optional<TabSnapshot> tab_snapshot(BrowserState& state, uint64_t tab_id) {
    std::lock_guard lock(state.tabs().mutex);
    for (const auto& tab : state.tabs().value.tabs)
        if (tab.id == tab_id) return TabSnapshot{tab.label, tab.url, tab.loading};
    return std::nullopt;
}

void navigate_bound_tab(App& app, uint64_t tab_id, const std::string& url) {
    std::string reason;
    // Parsed before any lock is taken, so a bad address leaves the record untouched.
    const auto parsed = parse_absolute_url(url, &reason);
    if (!parsed) throw UserError(fmt::format("Ungültige URL '{}': {}", url, reason));
    BrowserState& state = app.subsystem<BrowserState>();
    std::lock_guard ops(state.tab_ops_lock());
    std::string label;
    {
        // Ends before the interface and the views are called. The found pointer reaches into the
        // tabs vector and holds only under this lock, hence the copied label.
        std::lock_guard lock(state.tabs().mutex);
        BrowserTab* found = nullptr;
        for (auto& tab : state.tabs().value.tabs)
            if (tab.id == tab_id) found = &tab;
        if (!found) throw UserError(kImportTabClosed);
        found->url = parsed->text;
        found->loading = true;
        found->has_gpx_download = false;
        found->quick_add_kind.reset();
        found->favorite_snapshot.reset();
        label = found->label;
    }
    emit_tabs_changed(app);
    TabViews* views = state.views();
    if (!views || !on_main_thread(app.host(), [&] { return views->has_view(label); }))
        throw UserError("Browser-Tab wurde nicht gefunden.");
    try {
        on_main_thread(app.host(), [&] { views->navigate(label, parsed->text); });
    } catch (const std::exception& e) {
        throw UserError(fmt::format("Navigation zu '{}' fehlgeschlagen: {}", parsed->text, e.what()));
    }
}

}  // namespace sorvane::browser
