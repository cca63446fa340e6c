#pragma once
// The id and GC code of every cache of a collection, in ascending id: the list
// against which both rule matchers test their hit sets.
#include "db/fts/query_scan.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sorvane::fts {

struct CacheCode {
    int64_t id = 0;
    std::string gc_code;
};

using CacheCodes = std::shared_ptr<const std::vector<CacheCode>>;

// Read through the narrow code index instead of the wide table rows (a cache
// row with its descriptions fills most of a page), then sorted by id. The
// list is kept for the next call on the same connection while the data stays
// unchanged (Connection::data_stamp), since every rule match needs it.
CacheCodes read_cache_codes(db::Connection& conn, const ScanTexts& texts);

// Just the codes of read_cache_codes.
std::vector<std::string> codes_only(const CacheCodes& caches);

}  // namespace sorvane::fts
