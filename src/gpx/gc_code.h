#pragma once
// The geocaching site's code for a numeric cache id: "GC" followed by the id in
// hexadecimal up to 0xFFFF, beyond that in base 31 (digits and the capitals
// without I, L, O, S and U) of the id plus 411,120.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::gpx {

// The code of a cache id greater than 0 ("GC1", "GCFFFF", "GCG000"); absent otherwise.
std::optional<std::string> gc_code_from_id(std::int64_t id);

// The cache id of a code; letters in any case, "GC" required. O is read as 0 and
// S as 5, as people mistype them. Absent for anything that is not a code of an
// id greater than 0 within 64 bits.
std::optional<std::int64_t> gc_id_from_code(std::string_view code);

}  // namespace sorvane::gpx
