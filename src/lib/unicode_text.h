#pragma once
// Unicode text rules shared by the core services: trimming by the White_Space
// property, the full lower-case mapping and counting characters of UTF-8 text.
#include <cstddef>
#include <string>
#include <string_view>

namespace sorvane {

// Removes leading and trailing characters with the Unicode White_Space property.
std::string_view trim_white_space(std::string_view text);

// Full Unicode lower-case mapping (root locale) of UTF-8 text.
std::string lower_case_full(std::string_view text);

// Byte length of the first `count` characters of UTF-8 text (the whole text
// when it has fewer); `fits` is set when the text has at most `count` characters.
std::size_t utf8_prefix_bytes(std::string_view text, std::size_t count, bool& fits);

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

}  // namespace sorvane
