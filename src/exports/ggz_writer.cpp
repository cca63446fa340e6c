/*
 * Packs the caches into numbered GPX files inside a ZIP and adds an index that says where in those
 * files each cache lies. The caches are first cut into chunks by count and estimated size. One
 * callback per chunk then builds the GPX text, notes byte positions and checksum, and appends them
 * to a shared list. The index callback reads that list, so it has to be added after the data
 * files. The callbacks run when the archive is written, and the counts are complete only then.
 */
#include "exports/ggz_writer.h"

#include "db/collection_paths.h"
#include "exports/export_text.h"
#include "exports/gpx_writer.h"
#include "exports/zip_archive.h"

#include <fmt/format.h>
#include <zlib.h>

#include <iterator>

namespace sorvane::exports {

namespace {

// A chunk is closed when either this count or the byte estimate below is reached.
constexpr size_t kChunkCaches = 500;
constexpr uint64_t kChunkBytes = 3'500'000;
constexpr const char* kIndexEntry = "index/com/garmin/geocaches/v0/index.xml";
constexpr const char* kIndexNamespace = "http://www.opencaching.com/xmlschemas/ggz/1/0";
// A constant time keeps the index text independent of the clock.
constexpr const char* kFixedTime = "2026-01-01T00:00:00Z";

// A rough size in bytes, used for cutting chunks and reserving memory, never for positions. With
// 10000 bytes of descriptions and 20 logs it gives 2048 + 10000 + 8000 = 20048.
uint64_t estimate(const ExportCache& c) {
    const auto& r = c.record;
    return 2048 + (r.short_description ? r.short_description->size() : 0) +
           (r.long_description ? r.long_description->size() : 0) + 400 * static_cast<uint64_t>(c.logs.size());
}

// What the index says about one cache. `file_pos` and `file_len` count bytes in the uncompressed
// GPX text, and absent ratings are stored as 1.
struct GgzCacheEntry {
    std::string code, name, type, container;
    double lat = 0, lon = 0, difficulty = 1, terrain = 1;
    uint64_t file_pos = 0, file_len = 0;
    bool found = false;
};

struct GgzFileEntry {
    std::string name;
    uint32_t crc = 0;
    std::vector<GgzCacheEntry> caches;
};

// Only `value` is escaped; `tag` must be a valid element name.
void index_element(std::string& out, std::string_view indent, std::string_view tag, std::string_view value) {
    fmt::format_to(std::back_inserter(out), "{}<{}>{}</{}>\r\n", indent, tag, xml_escape(value), tag);
}

// `cache_count` only sizes the buffer; a wrong number would cost memory or speed but not change
// the output.
std::string write_ggz_index(const std::vector<GgzFileEntry>& files, size_t cache_count) {
    std::string out;
    out.reserve(480 * cache_count + 512);  // an index entry takes about 400 bytes
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    fmt::format_to(std::back_inserter(out), "<ggz xmlns=\"{}\">\r\n  <time>{}</time>\r\n", kIndexNamespace, kFixedTime);
    for (const auto& f : files) {
        out += "  <file>\r\n";
        index_element(out, "    ", "name", f.name);
        // The checksum is padded to eight upper-case hex digits, so 0xBEEF reads 0000BEEF.
        fmt::format_to(std::back_inserter(out), "    <crc>{:08X}</crc>\r\n    <time>{}</time>\r\n", f.crc, kFixedTime);
        for (const auto& g : f.caches) {
            out += "    <gch>\r\n";
            index_element(out, "      ", "code", g.code);
            index_element(out, "      ", "name", g.name);
            index_element(out, "      ", "type", g.type);
            fmt::format_to(std::back_inserter(out),
                           "      <lat>{:.6f}</lat>\r\n      <lon>{:.6f}</lon>\r\n"
                           "      <file_pos>{}</file_pos>\r\n      <file_len>{}</file_len>\r\n"
                           "      <ratings>\r\n        <awesomeness>3.0</awesomeness>\r\n"
                           "        <difficulty>{:.1f}</difficulty>\r\n        <terrain>{:.1f}</terrain>\r\n",
                           g.lat, g.lon, g.file_pos, g.file_len, g.difficulty, g.terrain);
            index_element(out, "        ", "container", g.container);
            out += "      </ratings>\r\n";
            if (g.found) out += "      <found>true</found>\r\n";
            out += "    </gch>\r\n";
        }
        out += "  </file>\r\n";
    }
    out += "</ggz>\r\n";
    return out;
}

}  // namespace

std::vector<GgzChunk> ggz_chunks(const std::vector<ExportCache>& caches) {
    std::vector<GgzChunk> chunks;
    size_t next = 0;
    while (next < caches.size()) {
        // A chunk starts with one cache whatever its size, so the outer loop advances even when a
        // single cache exceeds the byte limit.
        GgzChunk chunk{next, 1};
        uint64_t sum = estimate(caches[next]);
        // The sum is tested before the next cache is added, so a chunk can pass the limit by its
        // last cache: at 3400000 a cache of 200000 still joins, and at 3600000 the chunk closes.
        // 1200 small caches give chunks of 500, 500 and 200.
        while (next + chunk.count < caches.size() && chunk.count < kChunkCaches && sum < kChunkBytes) {
            sum += estimate(caches[next + chunk.count]);
            ++chunk.count;
        }
        chunks.push_back(chunk);
        next += chunk.count;
    }
    return chunks;
}

ExportCounts write_ggz_export(const ExportJob& job) {
    const std::string path_text = db::path_text(job.path);
    ZipArchive archive(job.path, ZipFailureTexts{
        [&](const std::string& cause) { return fmt::format("GGZ-Datei '{}' konnte nicht erstellt werden: {}", path_text, cause); },
        [](const std::string& entry, const std::string& cause) {
            return entry == kIndexEntry ? fmt::format("GGZ-Index konnte nicht angelegt werden: {}", cause)
                                        : fmt::format("GGZ-Eintrag '{}' fehlgeschlagen: {}", entry, cause);
        },
        [](const std::string& cause) { return fmt::format("GGZ-Archiv konnte nicht abgeschlossen werden: {}", cause); }});

    std::vector<GgzFileEntry> files;
    ExportCounts counts;
    const std::vector<GgzChunk> chunks = ggz_chunks(job.caches);
    for (size_t n = 0; n < chunks.size(); ++n) {
        // Copied into the callback below, because the loop's variables are gone by the time it
        // runs. `files`, `counts` and `job` are held by reference and must outlive finish().
        const GgzChunk chunk = chunks[n];
        const std::string name = fmt::format("caches_{:03}.gpx", n + 1);
        // Made when the archive is written, after the previous data file was dropped.
        archive.add("data/" + name, [&job, &files, &counts, chunk, name] {
            // A first pass over the chunk is needed because the bounds stand in the header, before
            // the caches they cover.
            uint64_t reserve = 1024;
            Bounds bounds;
            for (size_t i = chunk.first; i < chunk.first + chunk.count; ++i) {
                const ExportCache& c = job.caches[i];
                reserve += estimate(c);
                bounds.add(c.record.lat, c.record.lon);
                for (const auto& w : c.waypoints) bounds.add(w.lat, w.lon);
            }
            std::string data;
            data.reserve(reserve);
            write_gpx_header(data, "Sorvane GGZ " + name, bounds);
            GgzFileEntry file{name, 0, {}};
            for (size_t i = chunk.first; i < chunk.first + chunk.count; ++i) {
                const ExportCache& c = job.caches[i];
                const caches::CacheRecord& r = c.record;
                // The position is taken before the cache is written and the length after it, so
                // the range covers exactly that cache's wpt element with its line ends.
                const uint64_t pos = data.size();
                counts.logs += write_gpx_cache(data, c);
                file.caches.push_back(GgzCacheEntry{r.gc_code, r.name, r.cache_type, r.container, r.lat, r.lon,
                                                    r.difficulty.value_or(1.0), r.terrain.value_or(1.0), pos,
                                                    data.size() - pos, r.found});
            }
            // Waypoints follow after the last cache of the chunk, so they lie outside the ranges
            // recorded above.
            for (size_t i = chunk.first; i < chunk.first + chunk.count; ++i) {
                for (const auto& w : job.caches[i].waypoints) {
                    write_gpx_waypoint(data, w);
                    ++counts.waypoints;
                }
            }
            data += kGpxEnd;
            // Taken over the finished, uncompressed text; nothing may be appended to `data` after
            // this.
            file.crc = static_cast<uint32_t>(
                crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
            files.push_back(std::move(file));
            return data;
        });
    }
    // Must stay the last entry, since it lists what the data callbacks have put into `files`.
    archive.add(kIndexEntry, [&files, &job] { return write_ggz_index(files, job.caches.size()); });
    archive.finish();
    return counts;
}

}  // namespace sorvane::exports
