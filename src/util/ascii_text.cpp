/*
 * Changes case by byte ranges instead of the locale, so the bytes of multi-byte UTF-8 characters
 * pass through unchanged.
 */
#include "util/ascii_text.h"

#include "util/unicode_text.h"

namespace sorvane {

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
    // The size test settles a text shorter than the prefix before anything is compared.
    return text.size() >= prefix.size() && equals_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace sorvane
