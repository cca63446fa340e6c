// Script functions that ask the user through a popup: show_form, alert, confirm, prompt.
#include "macros/form_map.h"
#include "macros/script_functions.h"
#include "macros/script_values.h"
#include "util/unicode_text.h"

namespace sorvane {

namespace {

using rhai::ParamType;
using rhai::Value;
constexpr auto S = ParamType::String;

// Unwraps the argument with deref and copies its text, so the dialog functions hold strings of
// their own while the popup is open.
std::string text_arg(const Value& v) { return std::string(v.deref().as_string()); }

// An empty title and one of white space only both give the fallback; any other title comes back as
// given, untrimmed.
std::string title_or(const std::string& title, const char* fallback) {
    return trim_white_space(title).empty() ? fallback : title;
}

// Shared path of all four functions to the interface: the script waits here until the popup is
// answered. A run without a ui callback raises a script error, and so does an answer that holds a
// text instead of a response. A cancelled popup is no error; it returns as a normal response for
// the caller to judge.
MacroUiResponse ask(MacroRunContext& run, rhai::NativeCall& call, MacroUiRequest request) {
    if (!run.ui) throw rhai::ScriptError(std::string("Interaktive GUI-Dialoge sind in dieser Ausführungsumgebung nicht verfügbar."));
    MacroUiAnswer answer;
    // The lambda fills answer by reference, so the wait must be over before the variant is read
    // below.
    run.wait_outside_snapshot([&] { answer = run.ui(request); }, call.position());
    if (auto* error = std::get_if<std::string>(&answer)) throw rhai::ScriptError(*error);
    return std::get<MacroUiResponse>(std::move(answer));
}

// Takes a new request id on each call and sets no input fields; prompt adds its own one
// afterwards.
MacroUiRequest small_dialog(MacroRunContext& run, std::string title, std::optional<std::string> description,
                            uint32_t width, std::vector<MacroUiButton> buttons) {
    MacroUiRequest r;
    r.request_id = next_macro_ui_request_id();
    r.title = std::move(title);
    r.description = std::move(description);
    r.width = width;
    r.buttons = std::move(buttons);
    r.dry_run = run.dry_run;
    return r;
}

Value show_form(MacroRunContext& run, rhai::NativeCall& call, std::span<Value> a) {
    MacroUiRequest request = parse_form_map(a[0].deref().as_map(), run.dry_run);
    request.request_id = next_macro_ui_request_id();
    MacroUiResponse response = ask(run, call, std::move(request));
    rhai::Map values;
    for (const auto& [key, value] : response.values.items()) values.insert_or_assign(key, form_value_to_script(value));
    rhai::Map result;
    // ok is just the opposite of cancelled, so it is also true for a button other than "ok"; the
    // script tells buttons apart by the button entry.
    result["ok"] = Value::from_bool(!response.cancelled);
    result["cancelled"] = Value::from_bool(response.cancelled);
    result["button"] = Value::from_string(response.button);
    result["values"] = Value::from_map(std::move(values));
    return Value::from_map(std::move(result));
}

Value alert(MacroRunContext& run, rhai::NativeCall& call, const std::string& title, const std::string& message) {
    ask(run, call, small_dialog(run, title_or(title, "Hinweis"), message, 420, {ok_button()}));
    return Value();
}

// Both tests are needed: a cancelled response counts as a no whatever its button says, and so does
// any button but "ok".
bool confirmed(const MacroUiResponse& r) { return !r.cancelled && r.button == "ok"; }

Value confirm(MacroRunContext& run, rhai::NativeCall& call, const std::string& title, const std::string& question) {
    auto response = ask(run, call, small_dialog(run, title_or(title, "Bestätigung"), question, 420, {cancel_button(), ok_button()}));
    return Value::from_bool(confirmed(response));
}

Value prompt(MacroRunContext& run, rhai::NativeCall& call, const std::string& title, const std::string& label, const std::string& def) {
    MacroUiRequest r = small_dialog(run, title_or(title, "Eingabe"), std::nullopt, 440, {cancel_button(), ok_button()});
    MacroUiField field;
    field.type = "text";
    field.id = "value";
    field.label = label;
    field.value = def;
    r.fields.push_back(std::move(field));
    auto response = ask(run, call, std::move(r));
    // Cancelling yields the empty Value(), so a script can tell it from a confirmed popup without
    // a text value, which yields "".
    if (!confirmed(response)) return Value();
    auto it = response.values.find("value");
    if (it == response.values.end() || !it->is_string()) return Value::from_string("");
    return Value::from_string(it->get<std::string>());
}

}  // namespace

// Rows that share a name differ in their number of parameters. The shorter alert and confirm pass
// "" as title, which title_or replaces: alert("x") shows "x" under "Hinweis". The shorter prompt
// passes "" as the default input.
std::vector<ScriptFunctionRow> dialog_function_rows() {
    return {
        {"show_form", {ParamType::Map}, show_form},
        {"alert", {S, S}, [](MacroRunContext& r, rhai::NativeCall& c, std::span<Value> a) { return alert(r, c, text_arg(a[0]), text_arg(a[1])); }},
        {"alert", {S}, [](MacroRunContext& r, rhai::NativeCall& c, std::span<Value> a) { return alert(r, c, "", text_arg(a[0])); }},
        {"confirm", {S, S}, [](MacroRunContext& r, rhai::NativeCall& c, std::span<Value> a) { return confirm(r, c, text_arg(a[0]), text_arg(a[1])); }},
        {"confirm", {S}, [](MacroRunContext& r, rhai::NativeCall& c, std::span<Value> a) { return confirm(r, c, "", text_arg(a[0])); }},
        {"prompt", {S, S, S}, [](MacroRunContext& r, rhai::NativeCall& c, std::span<Value> a) { return prompt(r, c, text_arg(a[0]), text_arg(a[1]), text_arg(a[2])); }},
        {"prompt", {S, S}, [](MacroRunContext& r, rhai::NativeCall& c, std::span<Value> a) { return prompt(r, c, text_arg(a[0]), text_arg(a[1]), ""); }},
    };
}

}  // namespace sorvane
