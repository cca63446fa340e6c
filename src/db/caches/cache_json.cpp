/*
 * Runs records through the shared serializer into a Json value or into text.
 */
#include "db/caches/cache_json.h"

#include "db/caches/json_dom_writer.h"
#include "util/json_text_writer.h"

namespace sorvane::caches {

Json cache_record_to_json(const CacheRecord& record) {
    JsonDomWriter w;
    serialize_cache_detail(w, record);
    return w.take();
}

std::string cache_list_json_text(const std::vector<CacheRecord>& records) {
    // Two bytes for the brackets plus the estimate per record: 100 records reserve 180,002 bytes.
    // Longer records still fit, as the writer can grow.
    JsonTextWriter w(2 + records.size() * kTypicalRecordBytes);
    w.begin_array();
    for (const auto& r : records) serialize_cache_detail(w, r);
    w.end_array();
    return w.take();
}

std::string cache_list_json_text(const std::vector<CacheRecord>& rows, const std::vector<uint32_t>& row_at) {
    JsonTextWriter w(2 + row_at.size() * kTypicalRecordBytes);
    w.begin_array();
    // Indexes are not checked, so each must be below rows.size().
    for (uint32_t row : row_at) serialize_cache_detail(w, rows[row]);
    w.end_array();
    return w.take();
}

Json cache_list_to_json(const std::vector<CacheRecord>& records) {
    JsonDomWriter w;
    w.begin_array();
    for (const auto& r : records) serialize_cache_detail(w, r);
    w.end_array();
    return w.take();
}

}  // namespace sorvane::caches
