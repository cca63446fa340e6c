/*
 * Reads the id and code of each cache, sorted by id, and keeps the latest list for the whole
 * process. A kept list is handed out again only while both the connection's serial and its data
 * stamp match. The mutex guards just the kept entry, not the scan, so two callers may scan at once
 * and the later one to finish stays kept.
 */
#include "db/fts/cache_codes.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace sorvane::fts {
namespace {

// The last list read, for the connection and data it was read from.
struct KeptCodes {
    std::uint64_t connection = 0;
    std::pair<int64_t, int64_t> stamp;
    CacheCodes codes;
};

std::mutex kept_mutex;
KeptCodes kept;

std::vector<CacheCode> scan_cache_codes(db::Connection& conn, const ScanTexts& texts) {
    std::vector<CacheCode> caches;
    scan_query(conn, "SELECT id, gc_code FROM caches", texts,
               [&](db::Statement& s) { caches.push_back(CacheCode{s.get_int(0), s.get_text(1)}); });
    const auto by_id = [](const CacheCode& a, const CacheCode& b) { return a.id < b.id; };
    // The query asks for no order, so rows may arrive unsorted; the check spares the sort when
    // they are already in id order.
    if (!std::is_sorted(caches.begin(), caches.end(), by_id)) std::sort(caches.begin(), caches.end(), by_id);
    return caches;
}

}  // namespace

CacheCodes read_cache_codes(db::Connection& conn, const ScanTexts& texts) {
    std::pair<int64_t, int64_t> stamp;
    try {
        // The stamp is taken before the scan: data changed in between is filed under the older
        // stamp, so a later call scans again. Without a stamp the list is returned but not kept.
        stamp = conn.data_stamp();
    } catch (const db::SqliteError&) {
        return std::make_shared<const std::vector<CacheCode>>(scan_cache_codes(conn, texts));
    }
    {
        std::lock_guard lock(kept_mutex);
        if (kept.codes && kept.connection == conn.serial() && kept.stamp == stamp) return kept.codes;
    }
    auto codes = std::make_shared<const std::vector<CacheCode>>(scan_cache_codes(conn, texts));
    std::lock_guard lock(kept_mutex);
    kept = KeptCodes{conn.serial(), stamp, codes};
    return codes;
}

std::vector<std::string> codes_only(const CacheCodes& caches) {
    std::vector<std::string> codes;
    codes.reserve(caches->size());
    for (const auto& cache : *caches) codes.push_back(cache.gc_code);
    return codes;
}

}  // namespace sorvane::fts
