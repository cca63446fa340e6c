/*
 * Lets a macro drive the built-in browser: it opens and switches tabs, waits for pages, and reads,
 * clicks and fills elements. The script builders turn selectors and values into JavaScript
 * function bodies, which run_in_active_tab evaluates in whichever tab is active at that moment.
 * Before each script it checks for a cancelled run, a missing tab and a tab that belongs to a site
 * import. Answers come back as JSON and are narrowed to plain strings, lists or booleans. The
 * waits poll in short steps and share the run's cancel object, so stopping the macro also ends
 * them.
 */
#include "browser/macro_bridge.h"

#include "browser/browser_state.h"
#include "browser/browser_url.h"
#include "browser/script_eval.h"
#include "browser/tab_operations.h"
#include "browser/tabs.h"
#include "core/app.h"
#include "core/user_error.h"
#include "macros/run_cancel.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace sorvane::browser {

// Quotes and escapes the text, so that a selector such as a[title="x"] stays one string inside the
// script. Invalid UTF-8 is replaced by the replacement character, where the default handler would
// throw.
std::string js_literal(const std::string& text) { return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string wait_selector_script(const std::string& selector) {
    return "return Boolean(document.querySelector(" + js_literal(selector) + "));";
}

std::string text_script(const std::string& selector) {
    // An empty selector stands for the whole page, as in html_script; a document without a body
    // gives an empty string.
    if (selector.empty()) return "return document.body ? (document.body.innerText || '') : '';";
    return "const el = document.querySelector(" + js_literal(selector) +
           "); return el ? (el.innerText || el.textContent || '') : '';";
}

std::string texts_script(const std::string& selector) {
    return "return Array.from(document.querySelectorAll(" + js_literal(selector) +
           ")).map(el => (el.innerText || el.textContent || '').trim());";
}

std::string html_script(const std::string& selector) {
    if (selector.empty()) return "return document.documentElement ? document.documentElement.outerHTML : '';";
    return "const el = document.querySelector(" + js_literal(selector) + "); return el ? el.outerHTML : '';";
}

std::string attr_script(const std::string& selector, const std::string& name) {
    return "const el = document.querySelector(" + js_literal(selector) + "); return el ? (el.getAttribute(" +
           js_literal(name) + ") ?? '') : '';";
}

std::string click_script(const std::string& selector) {
    return "const el = document.querySelector(" + js_literal(selector) +
           "); if (!el) return false; el.scrollIntoView({ block: 'center', behavior: 'instant' }); el.click(); "
           "return true;";
}

// The value is set through the prototype's own setter, because frameworks such as React put their
// own value property on the element and would otherwise miss the change. The bubbling input and
// change events then tell the page's listeners. The result is false when nothing matches.
std::string fill_script(const std::string& selector, const std::string& value) {
    const std::string v = js_literal(value);
    return "const el = document.querySelector(" + js_literal(selector) +
           ");\n"
           "if (!el) return false;\n"
           "el.focus();\n"
           "const proto = el.tagName === 'TEXTAREA' ? HTMLTextAreaElement.prototype : (el.tagName === 'SELECT' ? "
           "HTMLSelectElement.prototype : HTMLInputElement.prototype);\n"
           "const desc = Object.getOwnPropertyDescriptor(proto, 'value');\n"
           "if (desc && desc.set) { desc.set.call(el, " +
           v + "); } else { el.value = " + v +
           "; }\n"
           "el.dispatchEvent(new Event('input', { bubbles: true }));\n"
           "el.dispatchEvent(new Event('change', { bubbles: true }));\n"
           "return true;";
}

std::string eval_expression_script(const std::string& code) {
    // A statement's closing semicolon would make the expression form a syntax error.
    std::string expression = code;
    // Strips any mix of semicolons and white space from the end: "document.title; ;" becomes
    // "document.title". The cast matters because isspace is undefined for negative char values,
    // which UTF-8 bytes can be.
    while (!expression.empty() && (expression.back() == ';' || std::isspace(static_cast<unsigned char>(expression.back()))))
        expression.pop_back();
    // The line breaks keep a trailing line comment from swallowing the closing parenthesis.
    return "return (\n" + expression + "\n);";
}

// A timeout of 0 becomes 200 ms and one of 100000 becomes 60 s, so no wait is endless.
uint64_t clamp_wait_ms(uint64_t timeout_ms) { return std::clamp<uint64_t>(timeout_ms, 200, 60000); }

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Kept short so that a probe that hangs soon returns wait_selector to its deadline check; the wait
// can still overrun by about one probe.
constexpr int64_t kProbeTimeoutMs = 3000;
constexpr int64_t kReadTimeoutMs = 15000;
constexpr int64_t kEvalTimeoutMs = 20000;

// An operation refused because an import drives the tab; not a miss for wait_selector.
struct TabBusy : UserError {
    TabBusy() : UserError(kTabOwnedByImport) {}
};

template <class Job>
void add_job_tab(Guarded<std::optional<Job>>& slot, std::vector<uint64_t>& out) {
    // Each job's lock is released on return, so the three jobs are read one after another and
    // their locks are never held together.
    std::lock_guard lock(slot.mutex);
    if (slot.value && slot.value->tab_id) out.push_back(*slot.value->tab_id);
}

class AppMacroBrowserBridge final : public MacroBrowserBridge {
public:
    AppMacroBrowserBridge(App& app, std::string list_name, std::shared_ptr<RunCancel> cancel, ProjectGcStarter pgc)
        : app_(app), default_list_name_(std::move(list_name)), cancel_(std::move(cancel)), start_pgc_(std::move(pgc)) {}

    uint64_t open(const std::string& url) override {
        const ParsedUrl parsed = check_http_url(url);
        // An import's tab must not be navigated away, so the address opens in a new tab instead of
        // being refused.
        if (active_is_import_tab()) return open_new_tab(app_, parsed.text, true);
        return navigate_active_tab(app_, parsed.text);
    }
    uint64_t new_tab(const std::string& url) override { return open_new_tab(app_, check_http_url(url).text, true); }

    void show() override {
        try {
            app_.host().emit_to("main", kShowBrowserEvent, Json());
        } catch (const std::exception& e) {
            throw UserError(fmt::format("Browser-Tab konnte nicht angezeigt werden: {}", e.what()));
        }
    }

    std::string url() override {
        // Comes from the tab record without running a script, so it also works on an import's tab
        // and gives an empty string when no tab is active.
        return with_active_record([](const BrowserTab& tab) { return tab.url; });
    }
    std::string title() override {
        return with_active_record([](const BrowserTab& tab) { return tab.title; });
    }
    std::vector<BridgeTab> tabs() override {
        auto& tabs = state().tabs();
        std::lock_guard lock(tabs.mutex);
        std::vector<BridgeTab> out;
        for (const auto& tab : tabs.value.tabs)
            out.push_back(BridgeTab{tab.id, tab.url, tab.title, tab.loading, tab.gc_code.value_or("")});
        return out;
    }
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function.
    void select_tab(uint64_t id) override { browser::select_tab(app_, id); }
    void close_tab(uint64_t id) override { browser::close_tab(app_, id); }
    // The comma runs the check first; when it throws, the tab is not touched. The next two methods
    // work the same way.
    void reload() override { refuse_import_tab(), reload_tab(app_); }
    void back() override { refuse_import_tab(), tab_history_back(app_); }
    void forward() override { refuse_import_tab(), tab_history_forward(app_); }

    void send_to_project_gc(const std::vector<std::string>& codes, const std::optional<std::string>& name) override {
        try {
            // A failure to bring the browser to the front is ignored, since the list can be sent
            // without it.
            show();
        } catch (const std::exception&) {
        }
        // A missing or blank name falls back to the default list name given to the bridge.
        std::string list_name = name ? std::string(trim_white_space(*name)) : std::string();
        if (list_name.empty()) list_name = default_list_name_;
        if (!start_pgc_) throw UserError("Der interne Webbrowser ist in dieser Umgebung nicht verfügbar.");
        start_pgc_(app_, codes, list_name);
    }

    bool wait_load(uint64_t timeout_ms) override {
        const auto deadline = Clock::now() + milliseconds(clamp_wait_ms(timeout_ms));
        // Gives a navigation that has just been started time to mark the tab as loading; without
        // it the first look could see the old, finished page and return true.
        pause(milliseconds(120));
        for (;;) {
            // Stays empty when there is no active tab or its record is gone, which is an error,
            // unlike a page that is still loading. The active tab is looked up again in each
            // round.
            std::optional<bool> loading;
            {
                auto& tabs = state().tabs();
                std::lock_guard lock(tabs.mutex);
                if (tabs.value.active_tab_id)
                    for (const auto& tab : tabs.value.tabs)
                        if (tab.id == *tabs.value.active_tab_id) loading = tab.loading;
            }
            if (!loading) throw UserError(kNoBridgeTab);
            if (!*loading) return true;
            if (Clock::now() >= deadline) return false;
            pause(milliseconds(100));
        }
    }

    bool wait_selector(const std::string& selector, uint64_t timeout_ms) override {
        const auto deadline = Clock::now() + milliseconds(clamp_wait_ms(timeout_ms));
        const std::string script = wait_selector_script(selector);
        for (;;) {
            try {
                // A probe can fail while the page is being replaced, so most errors count as a
                // miss and the loop tries again. TabBusy needs its own handler ahead of the
                // general one, or it would be swallowed too.
                if (run_in_active_tab(script, kProbeTimeoutMs, ScriptWorld::Isolated) == Json(true)) return true;
            } catch (const TabBusy&) {
                throw;
            } catch (const std::exception&) {
                // The general handler also catches the error for a stopped run, so the cancel
                // state is tested again to let the stop through.
                stop_if_cancelled();
            }
            if (Clock::now() >= deadline) return false;
            pause(milliseconds(200));
        }
    }

    std::string text(const std::optional<std::string>& selector) override {
        // No selector and a blank one both mean the whole page.
        return string_result(run_in_active_tab(text_script(trimmed(selector)), kReadTimeoutMs, ScriptWorld::Isolated));
    }
    std::vector<std::string> texts(const std::string& selector) override {
        const Json result = run_in_active_tab(texts_script(selector), kReadTimeoutMs, ScriptWorld::Isolated);
        std::vector<std::string> out;
        // An entry that is not a string becomes an empty one, so positions still match the
        // elements; an answer that is no array gives an empty list.
        if (result.is_array())
            for (const auto& item : result) out.push_back(item.is_string() ? item.get<std::string>() : std::string());
        return out;
    }
    std::string html(const std::optional<std::string>& selector) override {
        return string_result(run_in_active_tab(html_script(trimmed(selector)), kReadTimeoutMs, ScriptWorld::Isolated));
    }
    std::string attr(const std::string& selector, const std::string& name) override {
        return string_result(run_in_active_tab(attr_script(selector, name), kReadTimeoutMs, ScriptWorld::Isolated));
    }
    bool click(const std::string& selector) override {
        return bool_result(run_in_active_tab(click_script(selector), kReadTimeoutMs, ScriptWorld::Isolated));
    }
    bool fill(const std::string& selector, const std::string& value) override {
        return bool_result(run_in_active_tab(fill_script(selector, value), kReadTimeoutMs, ScriptWorld::Isolated));
    }

    // The web view's own call evaluates the code in the page's world (no page `eval`, so a strict
    // Content-Security-Policy does not stop it): as an expression first; when the view refuses that form,
    // nothing of it has run, and the code is tried as a function body.
    Json eval(const std::string& code) override {
        const std::string body(trim_white_space(code));
        if (body.empty()) return Json();
        // "document.title;" succeeds here as an expression. "const n = 2; return n;" is refused in
        // that form and gives 2 as a function body. Only ScriptRefused leads to the second try:
        // any other error passes to the caller, so code that has already run is not run twice.
        try {
            return run_in_active_tab(eval_expression_script(body), kEvalTimeoutMs, ScriptWorld::Page);
        } catch (const ScriptRefused&) {
        }
        return run_in_active_tab(body, kEvalTimeoutMs, ScriptWorld::Page);
    }

private:
    BrowserState& state() { return app_.subsystem<BrowserState>(); }

    static std::string trimmed(const std::optional<std::string>& selector) {
        return selector ? std::string(trim_white_space(*selector)) : std::string();
    }
    static std::string string_result(const Json& v) { return v.is_string() ? v.get<std::string>() : std::string(); }
    static bool bool_result(const Json& v) { return v.is_boolean() && v.get<bool>(); }

    template <class Field>
    std::string with_active_record(Field field) {
        // The field is copied out while the lock is held, since the record may change as soon as
        // it is released.
        auto& tabs = state().tabs();
        std::lock_guard lock(tabs.mutex);
        if (tabs.value.active_tab_id)
            for (const auto& tab : tabs.value.tabs)
                if (tab.id == *tabs.value.active_tab_id) return field(tab);
        return std::string();
    }

    // The site imports' job locks come before the tab lock.
    bool active_is_import_tab() {
        // The tab ids are gathered first and the job locks released before active_tab is asked.
        // Without a bound import there is nothing to compare.
        std::vector<uint64_t> owned;
        add_job_tab(state().pq_job(), owned);
        add_job_tab(state().labs_job(), owned);
        add_job_tab(state().pgc_job(), owned);
        if (owned.empty()) return false;
        const auto active = active_tab(state());
        return active && std::find(owned.begin(), owned.end(), active->id) != owned.end();
    }
    void refuse_import_tab() {
        if (active_is_import_tab()) throw TabBusy();
    }

    // The cancel test comes first, so a stopped macro starts no further script. The cancel flag
    // also goes along with the evaluation.
    Json run_in_active_tab(const std::string& script, int64_t timeout_ms, ScriptWorld world) {
        stop_if_cancelled();
        const auto active = active_tab(state());
        if (!active) throw UserError(kNoBridgeTab);
        refuse_import_tab();
        return eval_in_tab(app_, active->label, script, timeout_ms, world, cancel_->flag());
    }

    void pause(milliseconds duration) {
        // The state is tested after each sleep, so the waits leave by an exception and not with a
        // false result when the macro is stopped.
        cancel_->sleep_for(duration);
        stop_if_cancelled();
    }
    void stop_if_cancelled() {
        if (cancel_->cancelled()) throw UserError(kScriptStopped);
    }

    // Held by reference, so the App has to outlive each bridge made from it, while the cancel
    // object is kept alive by shared ownership.
    App& app_;
    const std::string default_list_name_;
    const std::shared_ptr<RunCancel> cancel_;
    const ProjectGcStarter start_pgc_;
};

}  // namespace

std::shared_ptr<MacroBrowserBridge> make_macro_browser_bridge(App& app, std::string default_list_name,
                                                              std::shared_ptr<RunCancel> cancel,
                                                              ProjectGcStarter start_project_gc) {
    return std::make_shared<AppMacroBrowserBridge>(app, std::move(default_list_name), std::move(cancel),
                                                   std::move(start_project_gc));
}

}  // namespace sorvane::browser
