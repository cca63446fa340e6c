// Script functions that drive the built-in browser. The safe tier opens, shows, lists and navigates tabs;
// the privileged tier reads, clicks, fills and runs script in pages and needs the user's consent for the
// run. The browser bridge of a run comes with the browser subsystem; until then every call ends with the
// text for an environment without the browser.
#include "macros/browser_call_scanner.h"
#include "macros/script_functions.h"

#include <algorithm>
#include <fmt/format.h>

namespace sorvane {

namespace {

using rhai::ParamType;
using rhai::Value;
constexpr auto S = ParamType::String;
constexpr auto I = ParamType::Int;
using Args = std::span<Value>;

[[noreturn]] void no_browser() {
    throw rhai::ScriptError(std::string("Der interne Webbrowser ist in dieser Umgebung nicht verfügbar."));
}

Value safe_call(MacroRunContext&, rhai::NativeCall&, Args) { no_browser(); }

// Consent covers exactly the privileged names that the run's own text calls where the editor's check saw
// them; a call assembled any other way (eval, a function pointer, an import) is refused.
Value privileged_call(MacroRunContext& run, rhai::NativeCall& call, Args) {
    const std::string name(call.fn_name());
    const auto& consented = run.consented_calls;
    if (!run.allow_browser_control || std::find(consented.begin(), consented.end(), name) == consented.end())
        throw rhai::ScriptError(
            fmt::format("{}() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen.", name));
    no_browser();
}

}  // namespace

std::vector<ScriptFunctionRow> browser_function_rows() {
    return {
        {"browser_open", {S}, safe_call},
        {"browser_new_tab", {S}, safe_call},
        {"browser_show", {}, safe_call},
        {"browser_url", {}, safe_call},
        {"browser_title", {}, safe_call},
        {"browser_tabs", {}, safe_call},
        {"browser_select_tab", {I}, safe_call},
        {"browser_close_tab", {I}, safe_call},
        {"browser_reload", {}, safe_call},
        {"browser_back", {}, safe_call},
        {"browser_forward", {}, safe_call},
        {"send_to_project_gc", {ParamType::Array}, safe_call},
        {"send_to_project_gc", {ParamType::Array, S}, safe_call},
        {"browser_wait_load", {}, privileged_call},
        {"browser_wait_load", {I}, privileged_call},
        {"browser_wait_selector", {S}, privileged_call},
        {"browser_wait_selector", {S, I}, privileged_call},
        {"browser_text", {}, privileged_call},
        {"browser_text", {S}, privileged_call},
        {"browser_texts", {S}, privileged_call},
        {"browser_html", {}, privileged_call},
        {"browser_html", {S}, privileged_call},
        {"browser_attr", {S, S}, privileged_call},
        {"browser_click", {S}, privileged_call},
        {"browser_fill", {S, S}, privileged_call},
        {"browser_eval", {S}, privileged_call},
    };
}

}  // namespace sorvane
