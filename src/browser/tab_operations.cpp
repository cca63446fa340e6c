/*
 * Opens, selects, navigates and closes browser tabs and keeps their records in step with their
 * views. Operations that open, switch or close tabs hold the tab-operations lock throughout and
 * take the tabs mutex only for short spans within it; views are reached on the main thread with
 * that mutex released. Events from a view arrive through the handlers of tab_view_handlers, and
 * load and title events change the record without the operations lock. When something has changed,
 * emit_tabs_changed announces it.
 */
#include "browser/tab_operations.h"

#include "browser/browser_log.h"
#include "browser/downloads.h"
#include "browser/browser_url.h"
#include "browser/page_channel.h"
#include "browser/page_messages.h"
#include "browser/page_scripts.h"
#include "core/main_thread.h"
#include "browser/site_origins.h"
#include "browser/tabs.h"
#include "core/app.h"
#include "core/user_error.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <mutex>

namespace sorvane::browser {

namespace {

using OpsLock = std::unique_lock<FairMutex>;

// The record of a tab whose page the program replaces.
void reset_for_navigation(BrowserTab& tab, const std::string& url) {
    // Stored before the view navigates. A Started event for exactly this address is then no new
    // address to handle_page_load, which leaves the fields reset here alone.
    tab.url = url;
    tab.loading = true;
    tab.has_gpx_download = false;
    tab.quick_add_kind.reset();
    tab.gc_code = find_gc_code(url);
    tab.favorite_snapshot.reset();
}

// Runs `change` on the tab's record under the tabs mutex, so `change` must neither take that mutex
// again nor wait for the main thread. False means that no tab has the id; the callers here ignore
// that, as a tab may have been closed meanwhile.
template <typename F>
bool with_tab(BrowserState& state, uint64_t id, F change) {
    auto& guarded = state.tabs();
    std::lock_guard lock(guarded.mutex);
    for (auto& tab : guarded.value.tabs) {
        if (tab.id != id) continue;
        change(tab);
        return true;
    }
    return false;
}

// The active tab when its view exists.
std::optional<TabHandle> active_with_view(App& app) {
    // Record and view can differ, so both are asked: first the state for the active tab, then the
    // main thread for its view.
    auto active = active_tab(app.subsystem<BrowserState>());
    TabViews* views = app.subsystem<BrowserState>().views();
    if (!active || !views) return std::nullopt;
    const std::string label = active->label;
    if (!on_main_thread(app.host(), [views, label] { return views->has_view(label); })) return std::nullopt;
    return active;
}

void navigate_view(App& app, const std::string& label, const std::string& url) {
    TabViews* views = app.subsystem<BrowserState>().views();
    try {
        on_main_thread(app.host(), [&] { views->navigate(label, url); });
    } catch (const std::exception& e) {
        throw UserError(std::string("Seite konnte nicht geladen werden: ") + e.what());
    }
}

void relayout_if_visible(App& app) {
    const BrowserLayout layout = app.subsystem<BrowserState>().layout_snapshot();
    // While the browser is hidden nothing is laid out, so a change of tabs does not bring it up.
    if (layout.visible) ensure_browser(app, true, layout.top_offset);
}

std::size_t tab_count(BrowserState& state) {
    std::lock_guard lock(state.tabs().mutex);
    return state.tabs().value.tabs.size();
}

// Runs a view operation on the active tab, if there is one with a view.
template <typename F>
void on_active_view(App& app, const char* failure, F operation) {
    auto active = active_with_view(app);
    // Without an active tab or its view the operation is skipped without an error.
    if (!active) return;
    TabViews* views = app.subsystem<BrowserState>().views();
    try {
        on_main_thread(app.host(), [&] { operation(*views, active->label); });
    } catch (const std::exception& e) {
        throw UserError(failure + std::string(e.what()));
    }
}

// The caller must hold the tab-operations lock. Counting and creating are separate steps, and only
// that lock keeps two openings from both passing the limit.
uint64_t open_new_tab_locked(App& app, const std::string& url, bool make_active) {
    BrowserState& state = app.subsystem<BrowserState>();
    // At the limit the active tab is reused: its page is replaced, whatever `make_active` says,
    // and its id is returned. Only when there is no active tab with a view does this become an
    // error.
    if (tab_count(state) >= kMaxBrowserTabs) {
        auto active = active_with_view(app);
        if (!active) throw UserError(fmt::format("Maximal {} Browser-Tabs gleichzeitig möglich.", kMaxBrowserTabs));
        with_tab(state, active->id, [&](BrowserTab& tab) { reset_for_navigation(tab, url); });
        navigate_view(app, active->label, url);
        emit_tabs_changed(app);
        return active->id;
    }
    const BrowserLayout layout = state.layout_snapshot();
    // A layout without a positive offset gives no usable top edge, so the fallback is used.
    const double top = layout.top_offset > 0 ? layout.top_offset : kFallbackTopOffset;
    TabViews* views = state.views();
    const LayoutBox box = read_main_window_size(app, top);
    const uint64_t id = create_tab(app, url, box.top, box.width, box.view_height, make_active);
    if (layout.visible) {
        ensure_browser(app, true, top);
    } else {
        // A tab opened while the browser is hidden must have its view hidden as well. A failure
        // here is ignored, since the tab itself exists by now.
        const std::string label = kTabLabelPrefix + std::to_string(id);
        try {
            on_main_thread(app.host(), [&] { views->hide(label); });
        } catch (const std::exception&) {
        }
    }
    emit_tabs_changed(app);
    return id;
}

}  // namespace

// Picks the tab to activate after a close. `index` is the closed tab's place and `count` the
// number before the close; the result is a place in the shortened list. The right neighbour moves
// up, and for the last tab the left one is taken: of 4 tabs, closing 1 gives 1, closing 3 gives
// min(3, 2) = 2. The check for fewer than two also keeps count - 2 from wrapping round.
std::size_t next_active_index(std::size_t index, std::size_t count) {
    return count < 2 ? 0 : std::min(index, count - 2);
}

uint64_t open_new_tab(App& app, const std::string& url, bool make_active) {
    OpsLock lock(app.subsystem<BrowserState>().tab_ops_lock());
    return open_new_tab_locked(app, url, make_active);
}

uint64_t navigate_active_tab(App& app, const std::string& url) {
    BrowserState& state = app.subsystem<BrowserState>();
    OpsLock lock(state.tab_ops_lock());
    auto active = active_with_view(app);
    // The lock is already held here, hence the _locked form and not open_new_tab, which would take
    // it again.
    if (!active) return open_new_tab_locked(app, url, true);
    with_tab(state, active->id, [&](BrowserTab& tab) { reset_for_navigation(tab, url); });
    get_initial_url(state);  // an older pending page must not open any more
    navigate_view(app, active->label, url);
    try {
        // The navigation has already been handed over, so a failed layout does not turn it into an
        // error.
        relayout_if_visible(app);
    } catch (const std::exception&) {
    }
    emit_tabs_changed(app);
    return active->id;
}

void select_tab(App& app, uint64_t id) {
    BrowserState& state = app.subsystem<BrowserState>();
    OpsLock lock(state.tab_ops_lock());
    bool found = false;
    {
        std::lock_guard tabs_lock(state.tabs().mutex);
        auto& t = state.tabs().value;
        for (const auto& tab : t.tabs)
            if (tab.id == id) found = true;
        if (found) t.active_tab_id = id;
    }
    // An unknown id, perhaps of a tab just closed, is no error: the active tab stays and no event
    // goes out.
    if (!found) return;
    relayout_if_visible(app);
    emit_tabs_changed(app);
}

void close_tab(App& app, uint64_t id) {
    BrowserState& state = app.subsystem<BrowserState>();
    OpsLock lock(state.tab_ops_lock());
    std::optional<BrowserTab> closed;
    {
        std::lock_guard tabs_lock(state.tabs().mutex);
        auto& t = state.tabs().value;
        // The last tab is never closed, so after the erase there is still one to activate.
        if (t.tabs.size() < 2) return;
        auto it = std::find_if(t.tabs.begin(), t.tabs.end(), [&](const BrowserTab& tab) { return tab.id == id; });
        if (it == t.tabs.end()) return;
        const std::size_t index = static_cast<std::size_t>(it - t.tabs.begin());
        const std::size_t count = t.tabs.size();
        // Copied before the erase, because the id and label are still needed for the log and for
        // closing the view.
        closed = *it;
        t.tabs.erase(it);
        // Only closing the active tab moves the selection. `count` was taken before the erase, as
        // next_active_index expects.
        if (t.active_tab_id == id) t.active_tab_id = t.tabs[next_active_index(index, count)].id;
    }
    std::optional<PgcImportJob> ended;
    {
        std::lock_guard job_lock(state.pgc_job().mutex);
        auto& job = state.pgc_job().value;
        // An import job bound to this tab ends with it. It is taken out under its mutex, but the
        // hook runs after the release, so the hook may use the job state itself.
        if (job && job->tab_id == id) ended = std::exchange(job, std::nullopt);
    }
    if (ended && state.hooks().pgc_job_closed) state.hooks().pgc_job_closed(app, *ended);
    write_browser_log(state, fmt::format("closing tab id={} label={}", closed->id, closed->label));
    if (TabViews* views = state.views()) {
        try {
            on_main_thread(app.host(), [&] {
                // The view may be gone already. The record has been removed in either case, so a
                // failure to close the view does not bring the tab back.
                if (views->has_view(closed->label)) views->close(closed->label);
            });
        } catch (const std::exception&) {
        }
    }
    relayout_if_visible(app);
    emit_tabs_changed(app);
}

void reload_tab(App& app) {
    on_active_view(app, "Neu laden fehlgeschlagen: ", [](TabViews& v, const std::string& label) { v.reload(label); });
}

void tab_history_back(App& app) {
    // Goes through the page's own history, which does nothing when there is no earlier entry.
    on_active_view(app, "Zurück-Navigation fehlgeschlagen: ",
                   [](TabViews& v, const std::string& label) { v.eval_script(label, "window.history.back();"); });
}

void tab_history_forward(App& app) {
    on_active_view(app, "Vorwärts-Navigation fehlgeschlagen: ",
                   [](TabViews& v, const std::string& label) { v.eval_script(label, "window.history.forward();"); });
}

void open_url(App& app, const std::string& url_text) {
    // Checked first, so a refused address throws before any tab or pending page is touched.
    const ParsedUrl url = check_target_url(url_text);
    BrowserState& state = app.subsystem<BrowserState>();
    write_browser_log(state, "gc_browser_open_url url=" + url.text);
    {
        OpsLock lock(state.tab_ops_lock());
        bool found = false;
        {
            std::lock_guard tabs_lock(state.tabs().mutex);
            auto& t = state.tabs().value;
            if (t.tabs.empty()) {
                // Without a tab the address is only kept as the pending first page; nothing is
                // opened here and no event is sent.
                set_initial_url(state, url.text);
                return;
            }
            const auto code = find_gc_code(url.text);
            for (const auto& tab : t.tabs) {
                // The whole address is compared without regard to case. The equal sizes checked
                // first keep std::equal from reading past the shorter text.
                const bool same_url = tab.url.size() == url.text.size() &&
                                      std::equal(tab.url.begin(), tab.url.end(), url.text.begin(), [](char a, char b) {
                                          return std::tolower(static_cast<unsigned char>(a)) ==
                                                 std::tolower(static_cast<unsigned char>(b));
                                      });
                // A tab that shows the same cache under another address counts too. `code` must be
                // set, because two empty codes would compare equal and any tab without a cache
                // would match. The first match wins.
                if (same_url || (code && tab.gc_code == code)) {
                    t.active_tab_id = tab.id;
                    found = true;
                    break;
                }
            }
        }
        if (found) {
            relayout_if_visible(app);
            emit_tabs_changed(app);
            return;
        }
    }
    // Called after the block has released the tab-operations lock, because open_new_tab takes it
    // itself.
    open_new_tab(app, url.text, true);
}

void open_preset(App& app, const std::string& site) {
    std::string page;
    if (site == "geocaching") page = default_start_page(app.online().sites);
    else if (site == "project-gc") page = pgc_start_page(app.online().sites);
    else throw UserError("Unbekannte Webseite: " + site);
    BrowserState& state = app.subsystem<BrowserState>();
    OpsLock lock(state.tab_ops_lock());
    auto active = active_with_view(app);
    // Without an active tab and view the page is only kept as the pending first one, and no tab is
    // created.
    if (!active) {
        set_initial_url(state, page);
        return;
    }
    // Unlike reset_for_navigation this leaves url and loading to the page-load event, which then
    // sees a new address and sets the title from it. The note snapshot is dropped as well.
    with_tab(state, active->id, [&](BrowserTab& tab) {
        tab.has_gpx_download = false;
        tab.quick_add_kind.reset();
        tab.gc_code.reset();
        tab.favorite_snapshot.reset();
        tab.note_snapshot.reset();
    });
    // Read only to discard an older pending page, as in navigate_active_tab.
    get_initial_url(state);
    navigate_view(app, active->label, page);
    emit_tabs_changed(app);
}

void handle_new_window(App& app, uint64_t tab_id, const std::string& url) {
    write_browser_log(app.subsystem<BrowserState>(), fmt::format("tab={} on_new_window url={}", tab_id, url));
    auto parsed = parse_absolute_url(url);
    // Only http and https get a tab; other schemes and unreadable addresses end here, after the
    // log entry.
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) return;
    // Handed to the executor, because open_new_tab waits for the tab-operations lock and for the
    // main thread, which would hold up the view's event. The address is copied into the task,
    // since `url` is only a reference.
    app.executor().spawn([&app, target = parsed->text] {
        try {
            open_new_tab(app, target, true);
        } catch (const std::exception& e) {
            write_browser_log(app.subsystem<BrowserState>(), std::string("open_new_tab from on_new_window failed: ") + e.what(),
                              LogKind::Error);
        }
    });
}

void handle_page_load(App& app, uint64_t tab_id, const std::string& url, PageLoadEvent event) {
    const bool started = event == PageLoadEvent::Started;
    write_browser_log(app.subsystem<BrowserState>(), fmt::format("tab={} page_load loading={} url={}", tab_id, started, url));
    with_tab(app.subsystem<BrowserState>(), tab_id, [&](BrowserTab& tab) {
        // Compared before the address is overwritten on the next line.
        const bool new_url = tab.url != url;
        tab.url = url;
        tab.loading = started;
        // Only a start with another address clears what belongs to the old page. A reload keeps
        // title, code and snapshot, and a finish only updates url and loading.
        if (started && new_url) {
            tab.title = tab_title_from_url(url);
            tab.gc_code = find_gc_code(url);
            tab.has_gpx_download = false;
            tab.quick_add_kind.reset();
            tab.favorite_snapshot.reset();
        }
    });
    const std::string label = kTabLabelPrefix + std::to_string(tab_id);
    // Injected at the finish only; the hook below is called for both the start and the finish.
    if (!started) inject_after_load(app, label, url);
    if (const auto& pgc = app.subsystem<BrowserState>().hooks().pgc_page_load) pgc(app, tab_id, label, url, started);
    emit_tabs_changed(app);
}

void handle_title_changed(App& app, uint64_t tab_id, const std::string& title) {
    // A title of the page scripts' reserved form is never a tab's label.
    if (title.rfind(kReservedTitlePrefix, 0) == 0) return;
    const std::string trimmed(trim_white_space(title));
    if (trimmed.empty()) return;
    bool changed = false;
    with_tab(app.subsystem<BrowserState>(), tab_id, [&](BrowserTab& tab) {
        // `changed` stays false when the tab is gone or the title is the same, so repeated titles
        // send no event.
        changed = tab.title != trimmed;
        tab.title = trimmed;
    });
    if (changed) emit_tabs_changed(app);
}

// Ties a view's events to its tab. The handlers hold the id, not the record, so each event looks
// the tab up anew and cannot reach a moved or erased record. They refer to `app`, which must
// outlive them.
TabViewHandlers tab_view_handlers(App& app, uint64_t tab_id) {
    TabViewHandlers handlers;
    handlers.new_window = [&app, tab_id](const std::string& url) { handle_new_window(app, tab_id, url); };
    handlers.page_load = [&app, tab_id](const std::string& url, PageLoadEvent event) {
        handle_page_load(app, tab_id, url, event);
    };
    handlers.title_changed = [&app, tab_id](const std::string& title) { handle_title_changed(app, tab_id, title); };
    handlers.page_message = [&app, tab_id](const std::string& page_url, const std::string& message) {
        handle_page_message(app, tab_id, page_url, message);
    };
    handlers.download_requested = [&app, tab_id](const std::string& url,
                                                 const std::string& proposed) -> std::optional<std::string> {
        const auto target = handle_download_request(app, tab_id, url, proposed);
        // No value tells the view that handle_download_request named no target file.
        return target ? std::optional<std::string>(target->string()) : std::nullopt;
    };
    handlers.download_finished = [&app, tab_id](const std::string& url, const std::optional<std::string>& path,
                                                bool success, const std::string& error) {
        handle_download_finished(app, tab_id, url,
                                 path ? std::optional<std::filesystem::path>(*path) : std::nullopt, success, error);
    };
    return handlers;
}

// Built from the site settings as they stand at the call, so an override of the origins has to be
// applied earlier to count.
std::string tab_init_script(App& app) { return page_scanner_script(app.online().sites); }

}  // namespace sorvane::browser
