/*
 * Lays out the website views inside the main window and keeps the tab records behind them in step.
 * The records sit in BrowserState behind a mutex, which is held only to read or change them;
 * handles are copied out first, so it is free during a trip to the main thread, where the views
 * are touched. ensure_browser drives the rest: it stores the wanted layout, measures the window,
 * lets create_tab make a first tab if none is active, then places the views. A resize runs the
 * same path again as a task, under tab_ops_lock.
 */
#include "browser/tabs.h"

#include "browser/browser_log.h"
#include "browser/browser_url.h"
#include "core/main_thread.h"
#include "browser/site_origins.h"
#include "browser/tab_operations.h"
#include "core/app.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace sorvane::browser {

namespace {

TabViews& views_or_fail(App& app) {
    TabViews* views = app.subsystem<BrowserState>().views();
    if (!views) throw UserError(kNoMainWindow);
    return *views;
}

// Binds a job of `slot` that waits for a tab; true when one was bound.
template <typename Job>
bool bind_waiting_job(Guarded<std::optional<Job>>& slot, uint64_t tab_id) {
    // Test and write share one lock, so a job goes to the first tab that asks; a job that already
    // has a tab is left alone.
    std::lock_guard lock(slot.mutex);
    if (!slot.value || slot.value->tab_id) return false;
    slot.value->tab_id = tab_id;
    return true;
}

}  // namespace

LayoutBox layout_box(const WindowInnerSize& size, double top_offset) {
    double s = size.scale.value_or(1.0);
    // The negated test also catches a scale that is not a number, which `s <= 0` would let through
    // into the divisions below.
    if (!(s > 0) || !std::isfinite(s)) s = 1.0;
    LayoutBox box;
    box.height = std::max(size.height / s, 1.0);
    box.width = std::max(size.width / s, 1.0);
    // std::max(t, 1.0) hands back its first argument when the comparison is false, so NaN would
    // survive the clamp without this test.
    const double t = std::isnan(top_offset) ? 1.0 : top_offset;
    // At least one pixel is left for the tab where the window has room. A 1200x900 window at scale
    // 1.5 is 800x600: a top of 115 leaves a view height of 485, a top of 700 becomes 599 and
    // leaves 1.
    box.top = std::min(std::max(t, 1.0), std::max(box.height - 1, 1.0));
    box.view_height = std::max(box.height - box.top, 1.0);
    return box;
}

LayoutBox read_main_window_size(App& app, double top_offset) {
    TabViews& views = views_or_fail(app);
    // One trip to the main thread for both questions: each trip may wait for a frame to be painted.
    std::optional<WindowInnerSize> size;
    try {
        // An empty result stands for a missing window and is told apart from a failed size query,
        // which arrives as ViewError and gets its own text.
        size = on_main_thread(app.host(), [&]() -> std::optional<WindowInnerSize> {
            if (!views.has_main_window()) return std::nullopt;
            return views.main_inner_size();
        });
    } catch (const ViewError& e) {
        throw UserError(std::string("Fenstergröße konnte nicht gelesen werden: ") + e.what());
    }
    if (!size) throw UserError(kNoMainWindow);
    return layout_box(*size, top_offset);
}

// Hands out a copy of id and label, usable after the lock is released. None means no active id is
// set or no record carries it.
std::optional<TabHandle> active_tab(BrowserState& state) {
    auto& guarded = state.tabs();
    std::lock_guard lock(guarded.mutex);
    const auto& t = guarded.value;
    if (!t.active_tab_id) return std::nullopt;
    for (const auto& tab : t.tabs)
        if (tab.id == *t.active_tab_id) return TabHandle{tab.id, tab.label};
    return std::nullopt;
}

std::vector<TabHandle> list_tab_handles(BrowserState& state) {
    auto& guarded = state.tabs();
    std::lock_guard lock(guarded.mutex);
    std::vector<TabHandle> out;
    for (const auto& tab : guarded.value.tabs) out.push_back({tab.id, tab.label});
    return out;
}

std::optional<std::string> get_initial_url(BrowserState& state) {
    auto& guarded = state.pending_start_url();
    std::lock_guard lock(guarded.mutex);
    // A plain move would leave the optional engaged with a moved-from string; the exchange empties
    // it, so the address serves one tab only.
    return std::exchange(guarded.value, std::nullopt);
}

void set_initial_url(BrowserState& state, std::string url) {
    auto& guarded = state.pending_start_url();
    std::lock_guard lock(guarded.mutex);
    guarded.value = std::move(url);
}

std::optional<PageFavoriteSnapshot> active_tab_favorite_points(BrowserState& state) {
    auto& guarded = state.tabs();
    std::lock_guard lock(guarded.mutex);
    for (const auto& tab : guarded.value.tabs)
        if (guarded.value.active_tab_id && tab.id == *guarded.value.active_tab_id) return tab.favorite_snapshot;
    return std::nullopt;
}

// Takes no lock itself, so a caller passing the live records must hold the tabs mutex. Absent
// optional values are sent as null, which keeps the keys present.
Json build_tab_list(const std::vector<BrowserTab>& tabs) {
    Json list = Json::array();
    for (const auto& tab : tabs) {
        list.push_back(Json{{"id", tab.id},
                            {"url", tab.url},
                            {"title", tab.title},
                            {"loading", tab.loading},
                            {"hasGpxDownload", tab.has_gpx_download},
                            {"quickAddKind", tab.quick_add_kind ? Json(*tab.quick_add_kind) : Json()},
                            {"gcCode", tab.gc_code ? Json(*tab.gc_code) : Json()}});
    }
    return list;
}

void emit_tabs_changed(App& app) {
    Json payload;
    {
        // List and active id are read under one lock so that they match; the sending waits until
        // it is released.
        auto& guarded = app.subsystem<BrowserState>().tabs();
        std::lock_guard lock(guarded.mutex);
        const auto& t = guarded.value;
        payload = Json{{"tabs", build_tab_list(t.tabs)}, {"activeTabId", t.active_tab_id ? Json(*t.active_tab_id) : Json()}};
    }
    try {
        app.host().emit_to("main", kTabsChangedEvent, payload);
    } catch (...) {
    }
}

void ensure_browser(App& app, bool visible, double top_offset) {
    BrowserState& state = app.subsystem<BrowserState>();
    // Stored before anything below can throw, and with the unclamped offset, so a later relayout
    // in a larger window can use the full requested top again.
    state.set_layout({visible, top_offset});
    TabViews* views = state.views();
    const LayoutBox box = read_main_window_size(app, top_offset);
    write_browser_log(state, fmt::format("apply_layout visible={} top_offset={:.1f} win={:.1f}x{:.1f}", visible,
                                         top_offset, box.width, box.height));
    const ViewRect tab_rect{0, box.top, box.width, box.view_height};
    if (!visible) {
        // Hiding keeps the tab records. The interface's view takes the whole window and follows
        // its size by itself, which is why a resize needs no relayout while the browser is hidden.
        const auto handles = list_tab_handles(state);
        on_main_thread(app.host(), [&] {
            for (const auto& h : handles)
                if (views->has_view(h.label)) views->hide(h.label);
            views->set_main_view_bounds({0, 0, box.width, box.height});
            views->set_main_view_auto_resize(true);
        });
        return;
    }
    if (!active_tab(state)) {
        const std::string url = get_initial_url(state).value_or(default_start_page(app.online().sites));
        const uint64_t id = create_tab(app, url, box.top, box.width, box.view_height, true);
        // For a Project-GC address create_tab has already tried this slot; a job bound there is
        // not bound again here.
        if (bind_waiting_job(state.pgc_job(), id))
            write_browser_log(state, fmt::format("bound pending PGC import job to initial tab={}", id));
        if (bind_waiting_job(state.labs_job(), id))
            write_browser_log(state, fmt::format("bound pending Labs import job to initial tab={}", id));
        if (bind_waiting_job(state.pq_job(), id))
            write_browser_log(state, fmt::format("bound pending PQ import job to initial tab={}", id));
        emit_tabs_changed(app);
    }
    // Read afresh, since create_tab may just have added the tab that is to be shown.
    const auto active = active_tab(state);
    const auto handles = list_tab_handles(state);
    // One trip to the main thread: the views change within one frame.
    const std::string failure = on_main_thread(app.host(), [&]() -> std::string {
        // Automatic sizing goes off first, so that the interface's view stays in the strip above
        // the tabs: with a top of 115 in an 800x600 window it gets 800x115 and the tab 800x485.
        views->set_main_view_auto_resize(false);
        views->set_main_view_bounds({0, 0, box.width, box.top});
        for (const auto& h : handles) {
            if (active && h.id == active->id) continue;
            if (!views->has_view(h.label)) continue;
            try {
                // Hidden tabs keep the active tab's bounds, so that none shows past it.
                views->hide(h.label);
                views->set_bounds(h.label, tab_rect);
            } catch (const ViewError&) {
            }
        }
        // An empty string means no failure. Failures of the active tab travel back as text and are
        // thrown after the trip, while those of hidden tabs are passed over.
        if (!active || !views->has_view(active->label)) return {};
        try {
            views->set_bounds(active->label, tab_rect);
        } catch (const ViewError& e) {
            return std::string("Browser-Größe konnte nicht gesetzt werden: ") + e.what();
        }
        try {
            views->show(active->label);
        } catch (const ViewError& e) {
            return std::string("Browser konnte nicht eingeblendet werden: ") + e.what();
        }
        return {};
    });
    if (!failure.empty()) throw UserError(failure);
}

uint64_t create_tab(App& app, const std::string& url, double top, double width, double view_height,
                    bool make_active) {
    BrowserState& state = app.subsystem<BrowserState>();
    BrowserTab tab;
    {
        auto& guarded = state.tabs();
        std::lock_guard lock(guarded.mutex);
        auto& t = guarded.value;
        // The counter moves on even if the view then fails, so ids and the labels built from them
        // are not reused: with the counter at 7 the tab is "gc-browser-tab-7" and the next one
        // gets 8.
        tab.id = t.next_tab_id++;
        tab.label = kTabLabelPrefix + std::to_string(tab.id);
        tab.url = url;
        tab.title = tab_title_from_url(url);
        tab.gc_code = find_gc_code(url);
        // The record goes in before the view exists, so that page events carrying this id have a
        // record to find.
        t.tabs.push_back(tab);
        // Without any active tab the new one becomes active even if make_active is false.
        if (make_active || !t.active_tab_id) t.active_tab_id = tab.id;
    }
    if (is_project_gc_host(app.online().sites, url) && bind_waiting_job(state.pgc_job(), tab.id))
        write_browser_log(state, fmt::format("bound pending PGC import job to tab={}", tab.id));
    write_browser_log(state, fmt::format("creating tab id={} label={} at ({:.1f}, {:.1f}) size {:.1f}x{:.1f} url={}",
                                         tab.id, tab.label, 0.0, top, width, view_height, url));
    const ViewRect rect{0, std::max(top, 0.0), std::max(width, 1.0), std::max(view_height, 1.0)};
    std::string cause;
    TabViews* views = state.views();
    if (!views) {
        cause = kNoMainWindow;
    } else {
        try {
            on_main_thread(app.host(), [&] {
                views->add_view(tab.label, url, tab_init_script(app), rect, tab_view_handlers(app, tab.id));
            });
        } catch (const std::exception& e) {
            cause = e.what();
        }
    }
    if (!cause.empty()) {
        auto& guarded = state.tabs();
        std::lock_guard lock(guarded.mutex);
        auto& t = guarded.value;
        // Takes the record back by id. If it was the active one, the last remaining tab takes
        // over: with tabs 3 and 5 left, 5 becomes active; with none left, the active id is
        // cleared.
        std::erase_if(t.tabs, [&](const BrowserTab& other) { return other.id == tab.id; });
        if (t.active_tab_id == tab.id)
            t.active_tab_id = t.tabs.empty() ? std::nullopt : std::optional<uint64_t>(t.tabs.back().id);
        throw UserError("Browser-Tab konnte nicht erstellt werden: " + cause);
    }
    write_browser_log(state, fmt::format("tab id={} created successfully", tab.id));
    return tab.id;
}

void relayout_after_resize(App& app) {
    BrowserState& state = app.subsystem<BrowserState>();
    // The exchange returns the old value: true means a task is already waiting and will read the
    // newest size, so this call adds nothing.
    if (state.relayout_pending().exchange(true)) return;
    app.executor().spawn([&app] {
        BrowserState& s = app.subsystem<BrowserState>();
        // ensure_browser needs this lock held; waiting here also lets a running tab operation
        // finish first.
        std::lock_guard lock(s.tab_ops_lock());
        // From here a new resize asks for another pass: it may come after this one read the size.
        s.relayout_pending().store(false);
        const BrowserLayout layout = s.layout_snapshot();
        if (!layout.visible) return;
        try {
            ensure_browser(app, true, layout.top_offset);
        } catch (const std::exception& e) {
            // No caller waits for this task, so the failure ends in the log.
            write_browser_log(s, std::string("relayout after resize failed: ") + e.what(), LogKind::Error);
        }
    });
}

}  // namespace sorvane::browser
