#pragma once
// Ids for logs that come without one. The id depends only on what the log says
// (cache, date, type, finder, text), never on where it stands in the file, so a
// later file of the same cache with more or fewer logs gives every log the same
// id again and overwrites none of the others.
#include "db/caches/imported_records.h"

#include <string>

namespace sorvane::gpx {

// gc_code + "_" + 16 hexadecimal digits of a 64-bit FNV-1a hash of the content.
std::string content_log_id(const GpxLog& log);

}  // namespace sorvane::gpx
