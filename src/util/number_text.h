#pragma once
// The plain decimal number forms that the readers of other tools' files accept.
#include <cstdint>
#include <optional>
#include <string_view>

namespace sorvane {

// The trimmed text (White_Space) as a finite decimal number ("+" allowed); nothing else.
std::optional<double> parse_real(std::string_view text);
// The trimmed text as an optional "+"/"-" and decimal digits within 64 bits.
std::optional<std::int64_t> parse_integer(std::string_view text);

}  // namespace sorvane
