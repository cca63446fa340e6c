#pragma once
// ASCII-only text rules: case changes and comparisons that touch only the
// letters A-Z and a-z and keep every other byte, so the length never changes.
// (Equality ignoring ASCII case is equals_ignoring_ascii_case in unicode_text.h.)
#include <string>
#include <string_view>

namespace sorvane {

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix);

}  // namespace sorvane
