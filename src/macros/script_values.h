#pragma once
// Conversions between script values, JSON and text that several families of macro functions share.
#include "rhai/value.h"
#include "util/json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// JSON of an answer into a script value: null (), bools, ints (larger non-negative integers as the nearest
// float), other numbers as floats, strings, arrays and objects element by element.
rhai::Value form_value_to_script(const Json& value);

// The codes a script hands over: strings, and maps with a string `gc_code`, that are not blank, as they
// stand and in order; everything else is skipped.
std::vector<std::string> project_gc_codes_from_script(const rhai::Array& items);

rhai::Value strings_to_script_array(const std::vector<std::string>& texts);

// A script value as JSON: () null, non-finite floats null, arrays and maps element by element, other
// values (char, blob, timestamp, function pointer) as their display text.
Json script_value_to_form_json(const rhai::Value& value);
// The same, but values JSON has no form for become null (the filter a script hands the interface).
Json script_value_to_json(const rhai::Value& value);

// The float syntax of script conversions: optional sign, digits with an optional fraction (a digit on one
// side of the point at least), optional exponent; or inf, infinity, nan in any case. Nothing else.
std::optional<double> parse_float_text(std::string_view text);

// Trimmed (Unicode white space), every "," replaced by ".".
std::string number_text(std::string_view text);

}  // namespace sorvane
