/*
 * Writes the caches and their waypoints as one GeoJSON feature list, building the JSON text by
 * hand instead of through a value tree. Each feature is opened with its geometry, filled with
 * properties through a small member writer, and closed again; those three steps must run in that
 * order because each leaves the text open for the next. A cache comes first and its waypoints
 * follow directly. Separators are written before an item, never after it, so no trailing comma can
 * arise.
 */
#include "exports/geojson_writer.h"

#include "db/collection_paths.h"
#include "exports/export_text.h"
#include "exports/replacing_file.h"
#include "util/json_text_writer.h"

#include <fmt/format.h>

#include <cmath>
#include <iterator>

namespace sorvane::exports {

namespace {

// Waypoints share this one colour whatever their type, while caches are coloured by family.
constexpr std::string_view kWaypointColor = "#38bdf8";

// Text as the JSON library escapes it, after broken UTF-8 is repaired.
void append_text(std::string& out, std::string_view raw) { append_json_string(out, clean_utf8(raw)); }

// JSON has no NaN or infinity, so they become null. A whole value keeps its point: 2 is written as
// 2.0.
std::string json_number(double v) { return std::isfinite(v) ? shortest_number_with_point(v) : "null"; }

// The members of one properties object, written in the order they are added
// (the callers add them sorted by key).
class Members {
public:
    // Keeps a reference to `out` and a view of `indent`, so both must outlive the object.
    Members(std::string& out, std::string_view indent) : out_(out), indent_(indent) {}
    // `value` goes out unescaped and must already be valid JSON, such as a number, true or null.
    // Free text belongs in text().
    void raw(std::string_view key, std::string_view value) {
        start(key);
        out_ += value;
    }
    void text(std::string_view key, std::string_view value) {
        start(key);
        append_text(out_, value);
    }
    // An absent value still writes its key, with null, so the set of keys is the same for every
    // feature of a kind.
    void maybe_text(std::string_view key, const std::optional<std::string>& value) {
        if (value) text(key, std::string_view(*value));
        else raw(key, "null");
    }
    void boolean(std::string_view key, bool v) { raw(key, v ? "true" : "false"); }
    void number(std::string_view key, const std::optional<double>& v) { raw(key, v ? json_number(*v) : "null"); }
    void integer(std::string_view key, const std::optional<int64_t>& v) { raw(key, v ? fmt::format("{}", *v) : "null"); }
    // Ends only the last line; the closing brace comes from close_feature, which must follow.
    void end() { out_ += '\n'; }

private:
    void start(std::string_view key) {
        // The comma goes before each member except the first, so the last one needs no special
        // treatment.
        if (!first_) out_ += ",\n";
        first_ = false;
        out_ += indent_;
        append_text(out_, key);
        out_ += ": ";
    }
    std::string& out_;
    std::string_view indent_;
    bool first_ = true;
};

// Bare-code placeholders stand at 0/0 and a broken position has no place: no geometry.
bool has_position(double lat, double lon) {
    if (!std::isfinite(lat) || !std::isfinite(lon)) return false;
    // Both values must be near zero to count as a placeholder. 0/0 has no geometry, while latitude
    // 0 with longitude 10 is a real place on the equator and keeps it.
    return !(std::fabs(lat) < 1e-6 && std::fabs(lon) < 1e-6);
}

// `first` selects the separator and must be true only for the first feature of the file. The text
// ends inside the open properties object.
void open_feature(std::string& out, bool first, double lat, double lon) {
    out += first ? "\n" : ",\n";
    out += "    {\n";
    if (has_position(lat, lon)) {
        // GeoJSON puts the longitude before the latitude, the reverse of this function's
        // parameters.
        fmt::format_to(std::back_inserter(out),
                       "      \"geometry\": {{\n        \"coordinates\": [\n          {},\n          {}\n        ],\n"
                       "        \"type\": \"Point\"\n      }},\n",
                       json_number(lon), json_number(lat));
    } else {
        out += "      \"geometry\": null,\n";
    }
    out += "      \"properties\": {\n";
}

// Ends without a line break, because the next feature or the end of the list writes its own.
void close_feature(std::string& out) { out += "      },\n      \"type\": \"Feature\"\n    }"; }

void cache_feature(std::string& out, bool first, const ExportCache& c) {
    const caches::CacheRecord& r = c.record;
    open_feature(out, first, r.lat, r.lon);
    Members m(out, "        ");
    // Members does not sort, so a new key must be placed here by hand at its sorted position, as
    // "marker-color" stands before "name".
    m.boolean("archived", r.archived);
    m.boolean("available", r.available);
    m.text("cacheType", r.cache_type);
    m.text("container", r.container);
    m.maybe_text("country", r.country);
    m.number("difficulty", r.difficulty);
    m.number("elevation", r.elevation);
    m.integer("favoritePoints", r.favorite_points);
    m.boolean("found", r.found);
    m.maybe_text("foundDate", r.found_date);
    m.text("gcCode", r.gc_code);
    m.boolean("hasCorrectedCoords", r.has_corrected_coords);
    m.text("kind", "cache");
    // Only the number of logs is exported, not their text. It goes through raw so that it stays a
    // JSON number without quotes.
    m.raw("logCount", fmt::format("{}", c.logs.size()));
    m.text("marker-color", cache_type_marker_color(r.cache_type));
    m.text("name", r.name);
    m.maybe_text("owner", r.owner);
    m.maybe_text("personalNote", r.personal_note);
    m.maybe_text("placedBy", r.placed_by);
    m.maybe_text("placedDate", r.placed_date);
    m.maybe_text("state", r.state);
    m.number("terrain", r.terrain);
    m.text("url", listing_url(r));
    m.maybe_text("userData1", r.user_data_1);
    m.maybe_text("userData2", r.user_data_2);
    m.maybe_text("userData3", r.user_data_3);
    m.maybe_text("userData4", r.user_data_4);
    m.raw("waypointCount", fmt::format("{}", c.waypoints.size()));
    m.end();
    close_feature(out);
}

void waypoint_feature(std::string& out, const caches::Waypoint& w) {
    // Passes false for `first` because a waypoint is written only after its own cache.
    open_feature(out, false, w.lat, w.lon);
    Members m(out, "        ");
    m.text("code", w.code);
    m.maybe_text("comment", w.comment);
    m.text("kind", "waypoint");
    m.text("marker-color", kWaypointColor);
    m.text("name", w.name);
    m.text("parentGcCode", w.parent_gc_code);
    m.text("waypointType", w.waypoint_type);
    m.end();
    close_feature(out);
}

}  // namespace

ExportCounts write_geojson_export(const ExportJob& job) {
    ExportCounts counts;
    write_streamed(job.path,
                   [&](const std::string& cause) {
                       return fmt::format("GeoJSON-Datei '{}' konnte nicht geschrieben werden: {}",
                                          db::path_text(job.path), cause);
                   },
                   [&](TextOutput& out) {
                       std::string& b = out.text();
                       b += "{\n  \"features\": [";
                       bool first = true;
                       for (const auto& c : job.caches) {
                           cache_feature(out.text(), first, c);
                           first = false;
                           for (const auto& w : c.waypoints) {
                               waypoint_feature(out.text(), w);
                               ++counts.waypoints;
                           }
                           // Called once per cache, after its waypoints, so the pending text is a
                           // run of complete features at that point.
                           out.spill();
                       }
                       // Without caches the list closes on the same line as "[]"; otherwise the
                       // bracket gets a line of its own.
                       out.text() += first ? "]" : "\n  ]";
                       out.text() += ",\n  \"type\": \"FeatureCollection\"\n}";
                   });
    return counts;
}

}  // namespace sorvane::exports
