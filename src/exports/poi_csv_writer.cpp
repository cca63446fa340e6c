/*
 * Turns the job's caches into POI lines, each cache followed at once by its waypoints. Every name
 * and comment is cleaned as its line is formatted, so callers hand over raw text. The lines gather
 * in a TextOutput that spills to a temporary file, and the target is replaced only after the last
 * cache.
 */
#include "exports/poi_csv_writer.h"

#include "db/collection_paths.h"
#include "exports/export_text.h"
#include "exports/replacing_file.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <iterator>

namespace sorvane::exports {

std::string clean_poi_field(std::string_view text) {
    std::string s = clean_utf8(text);
    for (char& c : s) {
        // The fields are wrapped in double quotes, so an inner one would end the field early.
        if (c == '"') c = '\'';
        else if (c == '\r' || c == '\n') c = ' ';
    }
    // Folding comes last because the step above turns CR LF into two blanks.
    return fold_white_space(s);
}

namespace {

void line(std::string& out, double lon, double lat, std::string_view name, std::string_view comment) {
    fmt::format_to(std::back_inserter(out), "{:.6f},{:.6f},\"{}\",\"{}\"\r\n", lon, lat, clean_poi_field(name),
                   clean_poi_field(comment));
}

std::string cache_comment(const caches::CacheRecord& r) {
    std::string c = equals_ignoring_ascii_case(r.cache_type, "multi-cache") ? "Multicache" : r.cache_type;
    c += " | D" + format_rating(r.difficulty) + "/T" + format_rating(r.terrain);
    c += " | " + r.container;
    if (r.favorite_points) c += fmt::format(" | Fav:{}", *r.favorite_points);
    // A hint of nothing but white space adds no empty "Hint:" part.
    if (r.encoded_hints && !trim_white_space(*r.encoded_hints).empty())
        c += " | Hint: " + std::string(trim_white_space(*r.encoded_hints));
    if (r.user_data_1 && !trim_white_space(*r.user_data_1).empty())
        c += " | " + std::string(trim_white_space(*r.user_data_1));
    return c;
}

}  // namespace

ExportCounts write_poi_csv_export(const ExportJob& job) {
    ExportCounts counts;
    write_streamed(job.path,
                   [&](const std::string& cause) {
                       return fmt::format("Garmin POI-CSV '{}' konnte nicht geschrieben werden: {}",
                                          db::path_text(job.path), cause);
                   },
                   [&](TextOutput& out) {
                       for (const auto& c : job.caches) {
                           const caches::CacheRecord& r = c.record;
                           line(out.text(), r.lon, r.lat, r.gc_code + " " + r.name, cache_comment(r));
                           for (const auto& w : c.waypoints) {
                               std::string comment = w.waypoint_type;
                               if (w.comment && !trim_white_space(*w.comment).empty())
                                   comment += " | " + std::string(trim_white_space(*w.comment));
                               // The parent's code goes into the name: code A1, name Parking and
                               // parent GC1 give "A1 Parking (GC1)".
                               line(out.text(), w.lon, w.lat,
                                    fmt::format("{} {} ({})", w.code, w.name, w.parent_gc_code), comment);
                               ++counts.waypoints;
                           }
                           // Spilling once per cache keeps the buffer near the spill size, plus
                           // the lines of one cache.
                           out.spill();
                       }
                   });
    return counts;
}

}  // namespace sorvane::exports
