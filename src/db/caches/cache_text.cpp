/*
 * Text helpers that leave their input alone and return new strings.
 */
#include "db/caches/cache_text.h"

#include "util/unicode_text.h"

#include <cstdint>
#include <cstring>

namespace sorvane::caches {

// A text of blanks only gives none, while " a b " gives "a b"; inner spaces stay.
std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto trimmed = trim_white_space(*text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::string ascii_lowercase_copy(std::string_view text) {
    std::string out(text);
    // The bytes of a UTF-8 umlaut lie outside A-Z and pass unchanged.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ascii_uppercase_copy(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string error_to_string(const std::exception& error) { return error.what(); }

}  // namespace sorvane::caches
