#pragma once
// Scripts run in a tab: without an answer (the page scripts), or with one
// (eval_in_tab), which comes back as the awaited value of the web view's own
// function call, to that call alone: no page can read or answer it.
#include "browser/tab_views.h"
#include "core/user_error.h"
#include "util/json.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace sorvane {
class App;
}

namespace sorvane::browser {

inline constexpr const char* kNoTabView = "Aktiver Browser-Tab wurde nicht gefunden.";
inline constexpr const char* kScriptStopped = "Die Browser-Anfrage wurde abgebrochen.";

// The view refused the script before it ran (a syntax error, for one): nothing of it has run.
struct ScriptRefused : UserError {
    using UserError::UserError;
};

// Main thread only: hands `script` to the tab's program world; nothing waits
// for it. Answers the cause when it could not be handed over (no view, or the
// view refused it); callers that need not know ignore it.
std::optional<std::string> eval_script_in_tab(App& app, const std::string& label, const std::string& script);

// Runs `script`, the body of an asynchronous function, in the tab with that
// view label and waits for its value (never on the main thread). Throws
// UserError: kNoTabView, "JavaScript-Ausführung fehlgeschlagen: {}",
// "Zeitüberschreitung beim Warten auf Browser-Antwort ({} ms).",
// "Antwort aus dem Browser konnte nicht geparst werden: {}",
// "Browser-Skriptfehler: {}". The refusal is a ScriptRefused. When `stop` is
// set while it waits, it gives up within 20 ms with kScriptStopped.
Json eval_in_tab(App& app, const std::string& label, const std::string& script, int64_t timeout_ms,
                 ScriptWorld world = ScriptWorld::Isolated, const std::atomic<bool>* stop = nullptr);

// The function body that wraps a caller's script: it answers the JSON text of
// {ok: true, value} or {ok: false, error}.
std::string eval_wrapper_body(const std::string& script);
// That answer read: the value, or UserError.
Json read_script_result(const std::string& text);

}  // namespace sorvane::browser
