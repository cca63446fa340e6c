/*
 * Turns the filter's combinator and operator words into flags, where an unrecognised word gives
 * false.
 */
#include "db/fts/rule_groups.h"

#include "util/unicode_text.h"

namespace sorvane::fts {

bool joins_by_or(std::string_view combinator) { return equals_ignoring_ascii_case(combinator, "or"); }

bool negates(std::string_view op) { return equals_ignoring_ascii_case(op, "notContains"); }

}  // namespace sorvane::fts
