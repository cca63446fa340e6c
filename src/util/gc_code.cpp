/*
 * Builds the key form of a code and tests codes as they stand, so surrounding spaces fail the test
 * unless normalized away first.
 */
#include "util/gc_code.h"

#include "util/unicode_text.h"

#include <algorithm>

namespace sorvane {

std::string normalized_gc_code(std::string_view code) {
    std::string out(trim_white_space(code));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool is_gc_code_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The size counts bytes, which equals characters here because the accepted ones are all ASCII.
bool is_storable_gc_code(std::string_view code) {
    return !code.empty() && code.size() <= kMaxGcCodeLength && std::all_of(code.begin(), code.end(), is_gc_code_character);
}

}  // namespace sorvane
