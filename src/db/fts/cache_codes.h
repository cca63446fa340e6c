#pragma once
// The id and GC code of every cache of a collection, in ascending id: the list
// against which both rule matchers test their hit sets.
#include "db/fts/query_scan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorvane::fts {

struct CacheCode {
    int64_t id = 0;
    std::string gc_code;
};

// Read through the narrow index on gc_code instead of the wide table rows (a
// cache row with its descriptions fills most of a page), then sorted by id.
std::vector<CacheCode> read_cache_codes(db::Connection& conn, const ScanTexts& texts);

// Just the codes of read_cache_codes.
std::vector<std::string> codes_only(std::vector<CacheCode> caches);

}  // namespace sorvane::fts
