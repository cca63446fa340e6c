/*
 * Runs scripts in a tab's view, with or without waiting for a value. For a value, eval_in_tab
 * files an entry in the state's pending table under a fresh id, hands the wrapped script to the
 * view on the main thread and waits on its own thread. The answer, a failed hand-over and the
 * time-out each try to take that entry out, and whoever gets it settles the request.
 * read_script_result then turns the wrapper's JSON into the value or a UserError.
 */
#include "browser/script_eval.h"

#include "browser/tabs.h"
#include "core/app.h"
#include "core/main_thread.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <atomic>
#include <future>

namespace sorvane::browser {

namespace {

// Shared by all tabs and never reset, so a late answer cannot meet the entry of a newer request.
std::atomic<uint64_t> next_request_id{1};

// Finding and removing happen under one lock, so an entry goes to one caller only. This keeps the
// promise behind it from being set twice, which would throw.
std::optional<PendingScriptResult> take_pending(BrowserState& state, uint64_t id) {
    auto& table = state.pending_results();
    std::lock_guard lock(table.mutex);
    auto it = table.value.find(id);
    if (it == table.value.end()) return std::nullopt;
    PendingScriptResult entry = std::move(it->second);
    table.value.erase(it);
    return entry;
}

uint64_t tab_id_of(BrowserState& state, const std::string& label) {
    std::lock_guard lock(state.tabs().mutex);
    for (const auto& tab : state.tabs().value.tabs)
        if (tab.label == label) return tab.id;
    return 0;
}

}  // namespace

std::optional<std::string> eval_script_in_tab(App& app, const std::string& label, const std::string& script) {
    TabViews* views = app.subsystem<BrowserState>().views();
    if (!views) return std::string(kNoMainWindow);
    try {
        if (!views->has_view(label)) return std::string(kNoTabView);
        views->call_script(label, script, ScriptWorld::Isolated, nullptr);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// The script sits in an inner async function, so its `return` and `await` work and both a throw
// and a rejected promise reach the catch. The line break after it keeps a closing `//` comment
// from swallowing the brace. An undefined value is sent as null, because JSON.stringify would drop
// the key.
std::string eval_wrapper_body(const std::string& script) {
    return "const __fn = async () => {\n" + script +
           "\n};\n"
           "try {\n"
           "  const value = await __fn();\n"
           "  return JSON.stringify({ ok: true, value: value === undefined ? null : value });\n"
           "} catch (e) {\n"
           "  let message;\n"
           "  try {\n"
           "    message = e !== null && typeof e === 'object' && 'message' in e ? String(e.message) : String(e);\n"
           "  } catch (inner) {\n"
           "    message = 'Unbekannter JavaScript-Fehler';\n"
           "  }\n"
           "  return JSON.stringify({ ok: false, error: message });\n"
           "}\n";
}

Json read_script_result(const std::string& text) {
    Json result;
    try {
        result = parse_json_strict(text);
    } catch (const std::exception& e) {
        throw UserError(fmt::format("Antwort aus dem Browser konnte nicht geparst werden: {}", e.what()));
    }
    // A success without a value reads as null; every other shape, even valid JSON, ends in the
    // error below.
    if (result.is_object() && result.contains("ok") && result["ok"] == Json(true))
        return result.contains("value") ? result["value"] : Json();
    const Json error = result.is_object() && result.contains("error") ? result["error"] : Json();
    throw UserError(fmt::format("Browser-Skriptfehler: {}",
                                error.is_string() ? error.get<std::string>() : "Unbekannter JavaScript-Fehler"));
}

Json eval_in_tab(App& app, const std::string& label, const std::string& script, int64_t timeout_ms,
                 ScriptWorld world, const std::atomic<bool>* stop) {
    BrowserState& state = app.subsystem<BrowserState>();
    TabViews* views = state.views();
    if (!views || !on_main_thread(app.host(), [&] { return views->has_view(label); })) throw UserError(kNoTabView);

    const uint64_t id = next_request_id.fetch_add(1);
    auto answer = std::make_shared<std::promise<ScriptAnswer>>();
    auto future = answer->get_future();
    {
        auto& table = state.pending_results();
        std::lock_guard lock(table.mutex);
        // Filed before the script is handed over, since the answer may come at once. The callback
        // shares ownership of the promise.
        table.value[id] = PendingScriptResult{tab_id_of(state, label), [answer](bool ok, std::string text) {
                                                  answer->set_value(ScriptAnswer{ok, std::move(text)});
                                              }};
    }
    // The answer belongs to this request alone; after a time-out it finds no entry and is dropped.
    auto deliver = [&state, id](ScriptAnswer a) {
        if (auto entry = take_pending(state, id)) entry->deliver(a.ok, std::move(a.text));
    };
    try {
        on_main_thread(app.host(), [&] { views->call_script(label, eval_wrapper_body(script), world, deliver); });
    } catch (const std::exception& e) {
        // No answer will come, so the entry is taken out instead of staying in the table.
        take_pending(state, id);
        throw UserError(fmt::format("JavaScript-Ausführung fehlgeschlagen: {}", e.what()));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<int64_t>(0, timeout_ms));
    constexpr auto kStopPoll = std::chrono::milliseconds(20);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // Without `stop` one wait covers the whole time. With it the wait is cut up: 50 ms left
        // become about 20, 20 and 10. The lower bound of zero below covers a deadline that has
        // just passed.
        const auto step = stop ? std::min<std::chrono::steady_clock::duration>(kStopPoll, deadline - now) : deadline - now;
        if (future.wait_for(std::max<std::chrono::steady_clock::duration>(step, {})) == std::future_status::ready) break;
        const bool stopped = stop && stop->load();
        if (!stopped && std::chrono::steady_clock::now() < deadline) continue;
        // A late answer may be on its way: only one of the two takes the entry.
        if (take_pending(state, id)) {
            if (stopped) throw UserError(kScriptStopped);
            throw UserError(fmt::format("Zeitüberschreitung beim Warten auf Browser-Antwort ({} ms).", timeout_ms));
        }
        break;
    }
    const ScriptAnswer a = future.get();
    if (!a.ok) throw ScriptRefused(fmt::format("JavaScript-Ausführung fehlgeschlagen: {}", a.text));
    return read_script_result(a.text);
}

}  // namespace sorvane::browser
