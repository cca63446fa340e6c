#pragma once
// Small text operations of the cache store that other subsystems reuse:
// trimming to none, ASCII-only case changes and the plain text of a database
// failure. (Unicode trimming itself is lib/unicode_text.h.)
#include "util/unicode_text.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::caches {

// None stays none; a text is trimmed and becomes none when nothing is left.
std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text);

// Only A-Z become a-z (or the reverse); every other byte is kept, so the
// length never changes.
std::string ascii_lowercase_copy(std::string_view text);
std::string ascii_uppercase_copy(std::string_view text);

// The display text of a database failure (SQLite's message, or the reading
// layer's own description such as "Query returned no rows").
std::string error_to_string(const std::exception& error);

}  // namespace sorvane::caches
