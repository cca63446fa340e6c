#pragma once
// Trimming by the Unicode White_Space property (names, pocket-query texts).
#include <string_view>

namespace sorvane::db {

std::string_view trim_unicode_white_space(std::string_view text);

}  // namespace sorvane::db
