#pragma once
// The form of a cache code as the collection keys it, and the characters a
// code may consist of.
#include <cstddef>
#include <string>
#include <string_view>

namespace sorvane {

// The longest code a collection stores.
inline constexpr std::size_t kMaxGcCodeLength = 20;

// White_Space trimmed at both ends, ASCII letters upper-cased, nothing else
// changed: the key under which a code is stored and looked up.
std::string normalized_gc_code(std::string_view code);

// An ASCII letter (either case), digit, '-' or '_'.
bool is_gc_code_character(char c);

// 1 to kMaxGcCodeLength characters, each a code character; no trimming.
bool is_storable_gc_code(std::string_view code);

}  // namespace sorvane
