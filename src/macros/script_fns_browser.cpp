// Script functions that drive the built-in browser through the run's bridge. The safe tier opens, shows,
// lists and navigates tabs; the privileged tier waits for, reads, clicks, fills and runs script in pages and
// needs the user's consent for the run.
#include "macros/browser_bridge.h"
#include "macros/browser_call_scanner.h"
#include "macros/script_functions.h"
#include "macros/script_values.h"

#include <algorithm>
#include <fmt/format.h>

namespace sorvane {

namespace {

using rhai::ParamType;
using rhai::Value;
// Short names for the parameter types in the table at the end, where the type list of a row tells
// apart the overloads of one name.
constexpr auto S = ParamType::String;
constexpr auto I = ParamType::Int;
constexpr auto A = ParamType::Array;
using Args = std::span<Value>;

// Lower bound for a timeout given by a script. The two default waits below are passed to the
// bridge directly and do not go through it.
constexpr int64_t kMinTimeoutMs = 200;
constexpr const char* kDryRunBrowserNote =
    "Hinweis: Browser-Schritte wirken auch im Testlauf (nur die Datenbank wird nicht gespeichert).";

// Both tiers report a missing bridge through here, so the script sees the same text. As it never
// returns, callers may dereference the bridge right after the check.
[[noreturn]] void no_browser() {
    throw rhai::ScriptError(std::string("Der interne Webbrowser ist in dieser Umgebung nicht verfügbar."));
}

// Copies the text into a string of its own, so the result does not depend on the argument's
// lifetime.
std::string str(const Value& v) { return std::string(v.deref().as_string()); }
int64_t num(const Value& v) { return v.deref().as_int(); }
// The maximum is taken while the number is still signed: -5 and 150 both become 200, 5000 stays
// 5000. Casting first would turn -5 into a huge wait.
uint64_t timeout(const Value& v) { return static_cast<uint64_t>(std::max(num(v), kMinTimeoutMs)); }
uint64_t tab_id(const Value& v) {
    // Refused before the cast, which would turn -1 into 18446744073709551615.
    if (num(v) < 0) throw rhai::ScriptError(std::string("Ungültige Tab-ID."));
    return static_cast<uint64_t>(num(v));
}

// Calls the bridge; its failure text becomes the script's error. A failure because the run was stopped
// ends the script as the stop does elsewhere.
template <class Op>
Value through(MacroRunContext& run, rhai::NativeCall& call, MacroBrowserBridge& bridge, Op op) {
    // A dry run rolls back the collection only; what the browser did stays done.
    if (run.dry_run && !run.state.dry_run_browser_noted) {
        // Set in the run's state, so only the first browser call of a dry run prints the note, and
        // it does so before the step, even if that step then fails.
        run.state.dry_run_browser_noted = true;
        run.state.push_output_line(std::string(kDryRunBrowserNote));
    }
    // Handlers are tried in order, so the two that rethrow must stay ahead of the general one,
    // which would otherwise be free to wrap their errors anew.
    try {
        return op(bridge);
    } catch (const rhai::ScriptError&) {
        // Errors raised while the arguments are read inside `op`, such as the one for a negative
        // tab id, arrive here and keep their text.
        throw;
    } catch (const rhai::Error&) {
        throw;
    } catch (const std::exception& e) {
        // The stop flag is read only after a failure. A step that still succeeds returns its value
        // even if the run was stopped meanwhile.
        if (run.cancel.cancelled()) throw rhai::Error(rhai::ErrorKind::Terminated, "Script terminated", call.position());
        throw rhai::ScriptError(std::string(e.what()));
    }
}

// Hands out a plain reference; the run keeps the ownership.
MacroBrowserBridge& safe_bridge(MacroRunContext& run) {
    if (!run.browser_bridge) no_browser();
    return *run.browser_bridge;
}

// Consent covers exactly the privileged names that the run's own text calls where the editor's check saw
// them; a call assembled any other way (eval, a function pointer, an import) is refused.
std::shared_ptr<MacroBrowserBridge> privileged_bridge(MacroRunContext& run, rhai::NativeCall& call) {
    // Consent goes by name alone, so the overloads of one function share it: `browser_text()` and
    // `browser_text(selector)` need the same entry.
    const std::string name(call.fn_name());
    const auto& consented = run.consented_calls;
    // Both are needed, the permission for the run and the name in its list. This comes before the
    // check for a bridge, so a call without consent gets the consent message even where no browser
    // exists.
    if (!run.allow_browser_control || std::find(consented.begin(), consented.end(), name) == consented.end())
        throw rhai::ScriptError(
            fmt::format("{}() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen.", name));
    if (!run.browser_bridge) no_browser();
    return run.browser_bridge;
}

// The body is a template argument, so each captureless lambda in the table yields a plain function
// of its own with the signature the rows share.
template <auto Body>
Value safe(MacroRunContext& run, rhai::NativeCall& call, Args a) {
    // Arguments are checked before the bridge is asked for, but the missing bridge is reported first.
    MacroBrowserBridge& bridge = safe_bridge(run);
    // The body runs inside `through`, so bad arguments and bridge failures are reported the same
    // way in both tiers.
    return through(run, call, bridge, [&](MacroBrowserBridge& b) { return Body(b, a); });
}

template <auto Body>
Value privileged(MacroRunContext& run, rhai::NativeCall& call, Args a) {
    // This copy of the shared pointer keeps the bridge alive until the call, which may wait for
    // seconds, has returned.
    const std::shared_ptr<MacroBrowserBridge> bridge = privileged_bridge(run, call);
    return through(run, call, *bridge, [&](MacroBrowserBridge& b) { return Body(b, a); });
}

// One map per tab in the bridge's order; no tabs give an empty array, not an empty value.
Value tabs_value(const std::vector<BridgeTab>& tabs) {
    rhai::Array items;
    for (const auto& tab : tabs) {
        rhai::Map map;
        // The same number is what `browser_select_tab` and `browser_close_tab` take back through
        // `tab_id`.
        map.insert_or_assign("id", Value::from_int(static_cast<int64_t>(tab.id)));
        map.insert_or_assign("url", Value::from_string(tab.url));
        map.insert_or_assign("title", Value::from_string(tab.title));
        map.insert_or_assign("loading", Value::from_bool(tab.loading));
        map.insert_or_assign("gc_code", Value::from_string(tab.gc_code));
        items.push_back(Value::from_map(std::move(map)));
    }
    return Value::from_array(std::move(items));
}

Value id_value(uint64_t id) { return Value::from_int(static_cast<int64_t>(id)); }
// The codes are converted before the bridge is called, so an error in the conversion sends
// nothing. `name` is empty for the overload that takes only the array.
Value codes_to_project_gc(MacroBrowserBridge& b, Args a, std::optional<std::string> name) {
    b.send_to_project_gc(project_gc_codes_from_script(a[0].deref().as_array()), name);
    return Value();
}

// Used when the script names no timeout: 15 seconds for a page load, 10 for a selector.
constexpr uint64_t kDefaultLoadWaitMs = 15000;
constexpr uint64_t kDefaultSelectorWaitMs = 10000;

}  // namespace

// The wrapper around a body decides its tier: moving a row from `privileged` to `safe` drops the
// consent check for it. Rows without a selector pass `std::nullopt` to the bridge in its place.
std::vector<ScriptFunctionRow> browser_function_rows() {
    using B = MacroBrowserBridge;
    // Bodies for steps without a result use the comma operator: the bridge call runs first, then
    // the empty value is returned.
    return {
        {"browser_open", {S}, safe<[](B& b, Args a) { return id_value(b.open(str(a[0]))); }>},
        {"browser_new_tab", {S}, safe<[](B& b, Args a) { return id_value(b.new_tab(str(a[0]))); }>},
        {"browser_show", {}, safe<[](B& b, Args) { return b.show(), Value(); }>},
        {"browser_url", {}, safe<[](B& b, Args) { return Value::from_string(b.url()); }>},
        {"browser_title", {}, safe<[](B& b, Args) { return Value::from_string(b.title()); }>},
        {"browser_tabs", {}, safe<[](B& b, Args) { return tabs_value(b.tabs()); }>},
        {"browser_select_tab", {I}, safe<[](B& b, Args a) { return b.select_tab(tab_id(a[0])), Value(); }>},
        {"browser_close_tab", {I}, safe<[](B& b, Args a) { return b.close_tab(tab_id(a[0])), Value(); }>},
        {"browser_reload", {}, safe<[](B& b, Args) { return b.reload(), Value(); }>},
        {"browser_back", {}, safe<[](B& b, Args) { return b.back(), Value(); }>},
        {"browser_forward", {}, safe<[](B& b, Args) { return b.forward(), Value(); }>},
        {"send_to_project_gc", {A}, safe<[](B& b, Args a) { return codes_to_project_gc(b, a, std::nullopt); }>},
        {"send_to_project_gc", {A, S}, safe<[](B& b, Args a) { return codes_to_project_gc(b, a, str(a[1])); }>},
        {"browser_wait_load", {},
         privileged<[](B& b, Args) { return Value::from_bool(b.wait_load(kDefaultLoadWaitMs)); }>},
        {"browser_wait_load", {I},
         privileged<[](B& b, Args a) { return Value::from_bool(b.wait_load(timeout(a[0]))); }>},
        {"browser_wait_selector", {S},
         privileged<[](B& b, Args a) { return Value::from_bool(b.wait_selector(str(a[0]), kDefaultSelectorWaitMs)); }>},
        {"browser_wait_selector", {S, I},
         privileged<[](B& b, Args a) { return Value::from_bool(b.wait_selector(str(a[0]), timeout(a[1]))); }>},
        {"browser_text", {}, privileged<[](B& b, Args) { return Value::from_string(b.text(std::nullopt)); }>},
        {"browser_text", {S}, privileged<[](B& b, Args a) { return Value::from_string(b.text(str(a[0]))); }>},
        {"browser_texts", {S}, privileged<[](B& b, Args a) { return strings_to_script_array(b.texts(str(a[0]))); }>},
        {"browser_html", {}, privileged<[](B& b, Args) { return Value::from_string(b.html(std::nullopt)); }>},
        {"browser_html", {S}, privileged<[](B& b, Args a) { return Value::from_string(b.html(str(a[0]))); }>},
        {"browser_attr", {S, S},
         privileged<[](B& b, Args a) { return Value::from_string(b.attr(str(a[0]), str(a[1]))); }>},
        {"browser_click", {S}, privileged<[](B& b, Args a) { return Value::from_bool(b.click(str(a[0]))); }>},
        {"browser_fill", {S, S},
         privileged<[](B& b, Args a) { return Value::from_bool(b.fill(str(a[0]), str(a[1]))); }>},
        {"browser_eval", {S}, privileged<[](B& b, Args a) { return form_value_to_script(b.eval(str(a[0]))); }>},
    };
}

}  // namespace sorvane
