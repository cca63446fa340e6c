#pragma once
// What a start sends to Project-GC: the codes it accepts, the list's name and
// the pieces the site's forms take one at a time.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::browser {

// The site's create and add forms take this many codes at once.
inline constexpr std::size_t kPgcChunkSize = 1000;
inline constexpr const char* kPgcDefaultListName = "SRVN";

// Each code trimmed and upper-cased (ASCII), kept when it is "GC" followed by
// at least one ASCII letter or digit and nothing else. Order and duplicates
// stay: the list on the site holds exactly what was given.
std::vector<std::string> clean_pgc_codes(const std::vector<std::string>& codes);

// The given name trimmed, or "SRVN" when nothing is left.
std::string pgc_list_name(std::string_view given);

// Consecutive pieces of kPgcChunkSize codes, the last one shorter.
std::vector<std::vector<std::string>> chunk_pgc_codes(const std::vector<std::string>& codes);

// A piece as the site's code fields take it: joined with "," and no blank.
std::string pgc_codes_text(const std::vector<std::string>& chunk);

}  // namespace sorvane::browser
