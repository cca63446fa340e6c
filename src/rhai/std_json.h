#pragma once
// JSON text of script values (to_json) and script values of JSON text (parse_json).
#include "rhai/value.h"

#include <string>
#include <string_view>

namespace rhai {

// Compact JSON: maps in key order, () as null; values JSON has no form for are written as their debug text.
std::string to_json_text(const Value& v);
// Objects become maps, null becomes (), integers i64 and other numbers f64. Throws a parse error.
Value parse_json_text(std::string_view text);

}  // namespace rhai
