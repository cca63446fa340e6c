#pragma once
// Text rules of the GPX reader: Unicode trimming, ASCII casing, the number
// forms it accepts, and UTF-8 checking and repair.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::gpx {

// Removes leading and trailing characters with the Unicode White_Space property.
std::string_view trim_unicode(std::string_view text);

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool iequals_ascii(std::string_view a, std::string_view b);
bool istarts_with_ascii(std::string_view text, std::string_view prefix);

// Full Unicode lower-case mapping (root locale).
std::string unicode_lower(std::string_view text);

// The first `count` Unicode characters of a valid UTF-8 text (all of it when shorter).
std::string_view first_characters(std::string_view text, std::size_t count);
// Number of Unicode characters of a valid UTF-8 text.
std::size_t character_count(std::string_view text);

// The trimmed text as a finite decimal number ("+" allowed); nothing else.
std::optional<double> parse_real(std::string_view text);
// The trimmed text as an optional "+"/"-" and decimal digits within 64 bits.
std::optional<std::int64_t> parse_integer(std::string_view text);

// Offset of the first byte that does not belong to well-formed UTF-8 (no
// surrogates, no overlong forms, nothing beyond U+10FFFF), or npos.
std::size_t find_invalid_utf8(std::string_view text);
// Replaces every ill-formed sequence (each maximal invalid part) by U+FFFD.
void repair_utf8(std::string& text);

}  // namespace sorvane::gpx
