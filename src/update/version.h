#pragma once
// Version texts of the update check: reading the version line, parsing it
// (SemVer with a few leniencies) and comparing by SemVer precedence.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sorvane::update {

// Numeric (an unsigned 64-bit number) or alphanumeric (ASCII-lower-cased text).
using PrereleaseIdentifier = std::variant<uint64_t, std::string>;

struct ParsedVersion {
    uint64_t major = 0, minor = 0, patch = 0;
    std::vector<PrereleaseIdentifier> prerelease;  // empty: a release
};

// The first non-empty line (byte-order marks at the start dropped, white space
// trimmed, one leading "v" or "V" dropped); nullopt when there is none.
std::optional<std::string> read_version_line(std::string_view text);

// The version, or the German error text.
std::variant<ParsedVersion, std::string> parse_version(std::string_view text);

// Negative, zero or positive as a ranks below, equal to or above b.
int compare_precedence(const ParsedVersion& a, const ParsedVersion& b);

}  // namespace sorvane::update
