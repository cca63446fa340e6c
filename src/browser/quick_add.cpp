/*
 * Adds the active tab's cache or list by clicking the page's own GPX control from a script. Both
 * entry points first settle the target tab and check that its view exists, then arm the download
 * marker for that tab, then click. This order matters: the marker has to be in place before the
 * page can start the download. The tab records are read under their mutex, the views are used on
 * the main thread.
 */
#include "browser/quick_add.h"

#include "browser/browser_log.h"
#include "browser/downloads.h"
#include "browser/page_scripts.h"
#include "browser/tabs.h"
#include "core/app.h"
#include "core/main_thread.h"
#include "core/user_error.h"

namespace sorvane::browser {

// A missing or disabled button ends the script quietly, so the caller gets no error from a page
// without one.
const char* const kQuickAddCacheClickScript =
    "(function(){\n  try {\n    var el = document.getElementById('ctl00_ContentBody_lnkGpxDownload');\n"
    "    if (el && !el.disabled) { el.click(); }\n  } catch (_) {}\n})();";
// The button is known only by its title, English or German. With any other title nothing matches
// and nothing is clicked.
const char* const kQuickAddListClickScript =
    "(function(){\n  try {\n    var el = document.querySelector('button[type=\"button\"][title=\"Download GPX\"], "
    "button[type=\"button\"][title=\"GPX herunterladen\"]');\n    if (el && !el.disabled) { el.click(); }\n"
    "  } catch (_) {}\n})();";

namespace {

// A copy of the active tab's identity, taken once, so that arming and clicking concern the same
// tab even if another one is selected in between.
struct QuickAddTarget {
    uint64_t id = 0;
    std::string label;
    std::optional<std::string> gc_code;  // the page's: the scanner's snapshot, else the address's
};

QuickAddTarget quick_add_target(App& app) {
    BrowserState& state = app.subsystem<BrowserState>();
    const auto active = active_tab(state);
    if (!active) throw UserError("Browser ist nicht geöffnet.");
    QuickAddTarget target{active->id, active->label, std::nullopt};
    {
        std::lock_guard lock(state.tabs().mutex);
        for (const auto& tab : state.tabs().value.tabs) {
            if (tab.id != active->id) continue;
            // An empty code in the snapshot counts as none; the tab's own code then applies, which
            // may be missing too.
            if (tab.favorite_snapshot && !tab.favorite_snapshot->gc_code.empty())
                target.gc_code = tab.favorite_snapshot->gc_code;
            else
                target.gc_code = tab.gc_code;
        }
    }
    TabViews* views = state.views();
    // The tabs mutex is released before this call, which waits for the main thread: code running
    // there may need that mutex itself.
    const bool present = views && on_main_thread(app.host(), [&] { return views->has_view(active->label); });
    if (!present) throw UserError("Browser-Tab ist nicht geöffnet.");
    return target;
}

// Runs the scripts in the program's script world of the tab, where the page
// cannot have replaced the DOM functions they use; the first one's failure is ignored.
void click(App& app, const std::string& label, const std::string* optional_script, const char* click_script,
           const char* failure) {
    TabViews* views = app.subsystem<BrowserState>().views();
    // A failure comes back as text and is thrown on the calling thread. An empty text only says
    // that the click script was handed over, not that a button was found.
    const std::string error = on_main_thread(app.host(), [&]() -> std::string {
        if (optional_script) {
            try {
                views->call_script(label, *optional_script, ScriptWorld::Isolated, nullptr);
            } catch (const ViewError&) {
            }
        }
        try {
            views->call_script(label, click_script, ScriptWorld::Isolated, nullptr);
        } catch (const ViewError& e) {
            return e.what();
        }
        return {};
    });
    if (!error.empty()) throw UserError(failure + error);
}

}  // namespace

void quick_add_cache(App& app) {
    const QuickAddTarget target = quick_add_target(app);
    write_browser_log(app.subsystem<BrowserState>(), "gc_browser_quick_add_cache invoked on tab=" + std::to_string(target.id));
    // Without a code the file cannot be told to be the page's: it is then asked for as usual.
    arm_quick_add_download(app.subsystem<BrowserState>(), target.id, kQuickAddCacheWindow, target.gc_code.value_or(""));
    click(app, target.label, &forced_rescan_script(), kQuickAddCacheClickScript,
          "GPX-Download konnte nicht ausgelöst werden: ");
}

void quick_add_list(App& app) {
    const QuickAddTarget target = quick_add_target(app);
    write_browser_log(app.subsystem<BrowserState>(), "gc_browser_quick_add_list invoked on tab=" + std::to_string(target.id));
    arm_quick_add_download(app.subsystem<BrowserState>(), target.id, kQuickAddListWindow);
    click(app, target.label, nullptr, kQuickAddListClickScript,
          "Listen-GPX-Download konnte nicht ausgelöst werden: ");
}

}  // namespace sorvane::browser
