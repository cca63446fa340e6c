#pragma once
// Reading the map a script gives to show_form into a popup request.
#include "macros/macro_ui.h"
#include "rhai/value.h"

#include <optional>
#include <string>

namespace sorvane {

// The request without its id (drawn by the caller once the whole map was read), or throws
// rhai::ScriptError with the German text of the first problem.
MacroUiRequest parse_form_map(const rhai::Map& form, bool dry_run);

// The readers of single values of a form map.
std::optional<std::string> form_map_text(const rhai::Value& v);
std::optional<double> form_map_number(const rhai::Value& v);
bool form_map_flag(const rhai::Value& v);

// The ready-made buttons of the small dialogs.
MacroUiButton cancel_button(std::string label = "Abbrechen");
MacroUiButton ok_button(std::string label = "OK");

}  // namespace sorvane
