#include "db/fts/cache_codes.h"

#include <algorithm>

namespace sorvane::fts {

std::vector<CacheCode> read_cache_codes(db::Connection& conn, const ScanTexts& texts) {
    std::vector<CacheCode> caches;
    scan_query(conn, "SELECT id, gc_code FROM caches", texts,
               [&](db::Statement& s) { caches.push_back(CacheCode{s.get_int(0), s.get_text(1)}); });
    const auto by_id = [](const CacheCode& a, const CacheCode& b) { return a.id < b.id; };
    if (!std::is_sorted(caches.begin(), caches.end(), by_id)) std::sort(caches.begin(), caches.end(), by_id);
    return caches;
}

std::vector<std::string> codes_only(std::vector<CacheCode> caches) {
    std::vector<std::string> codes;
    codes.reserve(caches.size());
    for (auto& cache : caches) codes.push_back(std::move(cache.gc_code));
    return codes;
}

}  // namespace sorvane::fts
