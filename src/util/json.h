#pragma once
// The one JSON type of the back end. Key order is kept, because several answers
// (the cache record, config.json) are specified member by member.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace sorvane {

using Json = nlohmann::ordered_json;

// Parses one JSON value. Refuses a key that occurs twice in one object and
// anything but JSON white space around the value, and values nested deeper
// than kMaxJsonDepth (copying and comparing a value recurse once per level, so
// a deeper one would overflow the stack). Throws JsonSyntaxError.
inline constexpr int kMaxJsonDepth = 256;
struct JsonSyntaxError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
Json parse_json_strict(std::string_view text);

// Compact JSON text with non-ASCII characters written as they are.
std::string to_json_text(const Json& value);

}  // namespace sorvane
