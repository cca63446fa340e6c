/*
 * Writes caches and waypoints as GPX 1.0 text, with further cache data in extension elements. The
 * header, cache and waypoint writers append to a plain string, so they serve both streamed
 * documents and callers that build text in memory. A document is always header, caches and/or
 * waypoints, then the closing text, and the bounds must be collected in a pass before the header.
 * The export reads its options, decides where the waypoints go, and writes either one or two plain
 * files or a ZIP with the same documents. In the ZIP case the documents are written to scratch
 * files first.
 */
#include "exports/gpx_writer.h"

#include "core/user_error.h"
#include "db/collection_paths.h"
#include "exports/export_text.h"
#include "exports/replacing_file.h"
#include "exports/zip_archive.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace sorvane::exports {

namespace {

// Declares the GPX namespace as the default one. The two extension prefixes are not bound here but
// on the elements that use them, so those elements must carry their own xmlns. The version is
// joined in as an adjacent string literal, so it has to be a macro that expands to one.
constexpr std::string_view kRootStart =
    "<gpx xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "version=\"1.0\" xsi:schemaLocation=\"http://www.topografix.com/GPX/1/0 "
    "http://www.topografix.com/GPX/1/0/gpx.xsd http://www.groundspeak.com/cache/1/0/1 "
    "http://www.groundspeak.com/cache/1/0/1/cache.xsd\" creator=\"Sorvane " SORVANE_VERSION
    "\" xmlns=\"http://www.topografix.com/GPX/1/0\">\r\n";
constexpr std::string_view kGroundspeakNamespace = "http://www.groundspeak.com/cache/1/0/1";
constexpr std::string_view kGsakNamespace = "http://www.gsak.net/xmlv1/6";
constexpr const char* kMainDocumentName = "Sorvane Export";
constexpr const char* kDefaultStem = "geocaches_export";

// The capitalised spelling used for the boolean attributes of the cache extension.
const char* true_false(bool v) { return v ? "True" : "False"; }

// indent + "<tag>" + escaped value + "</tag>" CR LF
void element(std::string& out, std::string_view indent, std::string_view tag, std::string_view value) {
    out += indent;
    out += '<';
    out += tag;
    out += '>';
    // The value is escaped here, so callers pass plain text; escaping it beforehand would double
    // the entities.
    append_xml_escaped(out, value);
    out += "</";
    out += tag;
    out += ">\r\n";
}

// An empty string counts as absent here, which matters for ids: an empty one leads to the fallback
// and not to an empty attribute.
bool present(const std::optional<std::string>& v) { return v && !v->empty(); }
bool present_trimmed(const std::optional<std::string>& v) { return v && !trim_white_space(*v).empty(); }

std::string optional_rating(const std::optional<double>& v) { return v ? shortest_number(*v) : "?"; }

// Only a date that validates is written. "2024-05-01" becomes "2024-05-01T00:00:00Z", a valid
// date-time is kept as it stands apart from outer blanks, and other text yields no time element.
std::optional<std::string> wpt_time(const std::optional<std::string>& placed) {
    if (!placed) return std::nullopt;
    const std::string_view date = trim_white_space(*placed);
    if (is_plain_date(date)) return std::string(date) + "T00:00:00Z";
    if (is_xsd_date_time(date)) return std::string(date);
    return std::nullopt;
}

void write_attributes(std::string& out, const ExportCache& cache) {
    // An empty list is written as one self-closing element, not left out.
    if (cache.attributes.empty()) {
        out += "      <groundspeak:attributes />\r\n";
        return;
    }
    out += "      <groundspeak:attributes>\r\n";
    for (const auto& a : cache.attributes) {
        // `inc` is 1 when the attribute applies to the cache and 0 when it is stated as not
        // applying.
        fmt::format_to(std::back_inserter(out), "        <groundspeak:attribute id=\"{}\" inc=\"{}\">", a.attribute_id,
                       a.inc ? 1 : 0);
        append_xml_escaped(out, a.name);
        out += "</groundspeak:attribute>\r\n";
    }
    out += "      </groundspeak:attributes>\r\n";
}

void write_log(std::string& out, const caches::CacheLog& log) {
    out += "        <groundspeak:log id=\"";
    append_xml_escaped(out, log.log_id);
    out += "\">\r\n";
    element(out, "          ", "groundspeak:date", log.log_date);
    element(out, "          ", "groundspeak:type", log.log_type);
    // Without a usable id the finder is still written, but as a plain element with no id
    // attribute.
    if (present(log.finder_id)) {
        out += "          <groundspeak:finder id=\"";
        append_xml_escaped(out, *log.finder_id);
        out += "\">";
        append_xml_escaped(out, log.finder);
        out += "</groundspeak:finder>\r\n";
    } else {
        element(out, "          ", "groundspeak:finder", log.finder);
    }
    fmt::format_to(std::back_inserter(out), "          <groundspeak:text encoded=\"{}\">", true_false(log.encoded));
    append_xml_escaped(out, log.text);
    out += "</groundspeak:text>\r\n";
    // The position needs both halves; with only one of them no log_wpt is written.
    if (log.log_lat && log.log_lon)
        fmt::format_to(std::back_inserter(out), "          <groundspeak:log_wpt lat=\"{:.6f}\" lon=\"{:.6f}\" />\r\n",
                       *log.log_lat, *log.log_lon);
    out += "        </groundspeak:log>\r\n";
}

void write_gsak(std::string& out, const caches::CacheRecord& r) {
    // A negative count is treated like an absent one, while 0 is a real value and is written.
    const bool favourites = r.favorite_points && *r.favorite_points >= 0;
    // Leaves early so that no empty extension element is written. A field added below must be
    // added to this test too, or it is lost whenever it is the only one set.
    if (!favourites && !r.has_corrected_coords && !present_trimmed(r.found_date) && !present_trimmed(r.personal_note))
        return;
    fmt::format_to(std::back_inserter(out), "    <gsak:wptExtension xmlns:gsak=\"{}\">\r\n", kGsakNamespace);
    if (favourites) fmt::format_to(std::back_inserter(out), "      <gsak:FavPoints>{}</gsak:FavPoints>\r\n", *r.favorite_points);
    // The wpt element carries the current position, so the one before the correction is kept here.
    // When either original coordinate is missing, a plain flag still marks the cache as corrected.
    if (r.has_corrected_coords) {
        if (r.orig_lat && r.orig_lon) {
            fmt::format_to(std::back_inserter(out),
                           "      <gsak:LatBeforeCorrect>{:.6f}</gsak:LatBeforeCorrect>\r\n"
                           "      <gsak:LonBeforeCorrect>{:.6f}</gsak:LonBeforeCorrect>\r\n",
                           *r.orig_lat, *r.orig_lon);
        } else {
            out += "      <gsak:IsCorrected>true</gsak:IsCorrected>\r\n";
        }
    }
    if (present_trimmed(r.found_date)) element(out, "      ", "gsak:UserFound", trim_white_space(*r.found_date));
    if (present_trimmed(r.personal_note)) element(out, "      ", "gsak:GcNote", trim_white_space(*r.personal_note));
    out += "    </gsak:wptExtension>\r\n";
}

}  // namespace

// Latitude and longitude are handled apart, so a NaN in one does not discard the other. NaN is
// filtered out because comparisons with it are false and the result of min and max would depend on
// argument order.
void Bounds::add(double lat, double lon) {
    if (!std::isnan(lat)) min_lat = std::min(min_lat, lat), max_lat = std::max(max_lat, lat);
    if (!std::isnan(lon)) min_lon = std::min(min_lon, lon), max_lon = std::max(max_lon, lon);
}

// Leaves the gpx root element open; the caller has to append kGpxEnd after the last wpt.
void write_gpx_header(std::string& out, std::string_view name, const Bounds& b) {
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    out += kRootStart;
    element(out, "  ", "name", name);
    out += "  <desc>Geocache file generated by Sorvane</desc>\r\n";
    out += "  <author>Sorvane</author>\r\n";
    out += "  <keywords>cache, geocache, groundspeak</keywords>\r\n";
    // The bounds element is left out when either minimum is not finite, so no "inf" is printed for
    // it.
    if (std::isfinite(b.min_lat) && std::isfinite(b.min_lon))
        fmt::format_to(std::back_inserter(out),
                       "  <bounds minlat=\"{:.6f}\" minlon=\"{:.6f}\" maxlat=\"{:.6f}\" maxlon=\"{:.6f}\" />\r\n",
                       b.min_lat, b.min_lon, b.max_lat, b.max_lon);
}

// Appends one complete wpt element and returns the number of logs written, which callers add to
// their totals.
uint64_t write_gpx_cache(std::string& out, const ExportCache& cache) {
    const caches::CacheRecord& r = cache.record;
    // A found cache gets the found symbol even when another symbol is stored; the stored one
    // counts only for caches not found.
    const std::string sym = r.found ? "Geocache Found" : r.sym.value_or("Geocache");
    // Owner and placed_by stand in for each other when one is absent. Only an absent value
    // triggers this: a stored empty string is kept as it is.
    const std::string owner = r.owner ? *r.owner : r.placed_by.value_or("");
    const std::string placed_by = r.placed_by ? *r.placed_by : r.owner.value_or("");
    // A stored description wins. Otherwise one is composed, for example "Old Oak by Fox,
    // Multi-cache (2/1.5)", and a missing terrain turns the end into "(2/?)".
    const std::string desc = r.gpx_desc ? *r.gpx_desc
                                        : fmt::format("{} by {}, {} ({}/{})", r.name, owner, r.cache_type,
                                                      optional_rating(r.difficulty), optional_rating(r.terrain));

    fmt::format_to(std::back_inserter(out), "  <wpt lat=\"{:.6f}\" lon=\"{:.6f}\">\r\n", r.lat, r.lon);
    // The element is optional, so an absent or non-finite elevation is skipped and not written as
    // 0.
    if (r.elevation && std::isfinite(*r.elevation))
        fmt::format_to(std::back_inserter(out), "    <ele>{:.1f}</ele>\r\n", *r.elevation);
    if (auto time = wpt_time(r.placed_date)) element(out, "    ", "time", *time);
    element(out, "    ", "name", r.gc_code);
    element(out, "    ", "desc", desc);
    // Written even when the result is empty, which happens when the stored url is an empty string.
    element(out, "    ", "url", listing_url(r));
    element(out, "    ", "urlname", r.name);
    element(out, "    ", "sym", sym);
    out += "    <type>Geocache|";
    append_xml_escaped(out, r.cache_type);
    out += "</type>\r\n";
    out += "    <groundspeak:cache id=\"";
    // The id attribute is written in every case, with "0" standing for an absent or empty id.
    append_xml_escaped(out, present(r.cache_id) ? *r.cache_id : "0");
    // Binds the prefix on this element, which covers its children; the start tag itself may use
    // the prefix because the declaration is on it.
    fmt::format_to(std::back_inserter(out), "\" available=\"{}\" archived=\"{}\" xmlns:groundspeak=\"{}\">\r\n",
                   true_false(r.available), true_false(r.archived), kGroundspeakNamespace);
    element(out, "      ", "groundspeak:name", r.name);
    element(out, "      ", "groundspeak:placed_by", placed_by);
    if (present(r.owner_id)) {
        out += "      <groundspeak:owner id=\"";
        append_xml_escaped(out, *r.owner_id);
        out += "\">";
        append_xml_escaped(out, owner);
        out += "</groundspeak:owner>\r\n";
    } else {
        element(out, "      ", "groundspeak:owner", owner);
    }
    element(out, "      ", "groundspeak:type", r.cache_type);
    element(out, "      ", "groundspeak:container", r.container);
    write_attributes(out, cache);
    // A missing rating drops the element here, unlike the "?" in the composed description.
    if (r.difficulty) element(out, "      ", "groundspeak:difficulty", shortest_number(*r.difficulty));
    if (r.terrain) element(out, "      ", "groundspeak:terrain", shortest_number(*r.terrain));
    // Country and state, like the descriptions and hints below, are written as empty elements when
    // absent.
    element(out, "      ", "groundspeak:country", r.country.value_or(""));
    element(out, "      ", "groundspeak:state", r.state.value_or(""));
    // The html attribute tells a reader how to treat the text. The text is escaped either way, so
    // HTML tags travel as character data and do not become elements of the document.
    fmt::format_to(std::back_inserter(out), "      <groundspeak:short_description html=\"{}\">",
                   true_false(r.short_description_html));
    append_xml_escaped(out, r.short_description.value_or(""));
    out += "</groundspeak:short_description>\r\n";
    fmt::format_to(std::back_inserter(out), "      <groundspeak:long_description html=\"{}\">",
                   true_false(r.long_description_html));
    append_xml_escaped(out, r.long_description.value_or(""));
    out += "</groundspeak:long_description>\r\n";
    element(out, "      ", "groundspeak:encoded_hints", r.encoded_hints.value_or(""));
    if (cache.logs.empty()) {
        out += "      <groundspeak:logs />\r\n";
    } else {
        out += "      <groundspeak:logs>\r\n";
        for (const auto& log : cache.logs) write_log(out, log);
        out += "      </groundspeak:logs>\r\n";
    }
    out += "    </groundspeak:cache>\r\n";
    // Comes after the cache element is closed, as a sibling of it inside the same wpt.
    write_gsak(out, r);
    out += "  </wpt>\r\n";
    return cache.logs.size();
}

// GPX 1.0 orders cmt right after name, so the comment goes there; the GSAK
// extension, as in any wpt, comes last.
void write_gpx_waypoint(std::string& out, const caches::Waypoint& w) {
    fmt::format_to(std::back_inserter(out), "  <wpt lat=\"{:.6f}\" lon=\"{:.6f}\">\r\n", w.lat, w.lon);
    element(out, "    ", "name", w.code);
    // Written even without a comment, as an empty element.
    element(out, "    ", "cmt", w.comment.value_or(""));
    element(out, "    ", "desc", w.name);
    // A link that web_link refuses is dropped. There is no fallback to a short link here, as there
    // is for a cache.
    if (present(w.url))
        if (auto link = web_link(*w.url)) element(out, "    ", "url", *link);
    element(out, "    ", "urlname", w.name);
    element(out, "    ", "sym", w.waypoint_type);
    out += "    <type>Waypoint|";
    append_xml_escaped(out, w.waypoint_type);
    out += "</type>\r\n";
    // Without it a reader can only guess the cache from the code, and that
    // guess fails for every code that does not share its cache's tail.
    if (!w.parent_gc_code.empty()) {
        fmt::format_to(std::back_inserter(out), "    <gsak:wptExtension xmlns:gsak=\"{}\">\r\n", kGsakNamespace);
        element(out, "      ", "gsak:Parent", w.parent_gc_code);
        out += "    </gsak:wptExtension>\r\n";
    }
    out += "  </wpt>\r\n";
}

namespace {

// Totals of one document. The export adds them up across documents, so each writer counts only
// what it wrote itself.
struct GpxDocumentCounts {
    uint64_t waypoints = 0;
    uint64_t logs = 0;
};

// The main document: caches, and with `with_waypoints` all their waypoints after them.
GpxDocumentCounts write_main_document(TextOutput& out, const std::vector<ExportCache>& caches, bool with_waypoints) {
    // The header stands at the start of a streamed document, so the bounds need their own pass
    // beforehand. Waypoints widen them only when this document will contain them.
    Bounds bounds;
    for (const auto& c : caches) {
        bounds.add(c.record.lat, c.record.lon);
        if (with_waypoints)
            for (const auto& w : c.waypoints) bounds.add(w.lat, w.lon);
    }
    GpxDocumentCounts counts;
    write_gpx_header(out.text(), kMainDocumentName, bounds);
    for (const auto& c : caches) {
        // The log total comes from the cache writer, so it matches the entries that were really
        // written.
        counts.logs += write_gpx_cache(out.text(), c);
        out.spill();
    }
    // A second pass over the caches, because the waypoints are grouped behind the last cache and
    // not placed after their own.
    if (with_waypoints) {
        for (const auto& c : caches) {
            for (const auto& w : c.waypoints) {
                write_gpx_waypoint(out.text(), w);
                ++counts.waypoints;
            }
            out.spill();
        }
    }
    out.text() += kGpxEnd;
    return counts;
}

// A document of waypoints only, returning how many it wrote. The name in its header is what
// is_earlier_waypoint_export later looks for, so the two must use the same constant.
uint64_t write_waypoint_document(TextOutput& out, const std::vector<ExportCache>& caches) {
    Bounds bounds;
    for (const auto& c : caches)
        for (const auto& w : c.waypoints) bounds.add(w.lat, w.lon);
    write_gpx_header(out.text(), kWaypointsDocumentName, bounds);
    uint64_t count = 0;
    for (const auto& c : caches) {
        for (const auto& w : c.waypoints) {
            write_gpx_waypoint(out.text(), w);
            ++count;
        }
        out.spill();
    }
    out.text() += kGpxEnd;
    return count;
}

std::string file_stem(const fs::path& path) {
    const std::string name = path.filename().native();
    if (name.empty()) return kDefaultStem;
    const auto ext = db::file_extension(path);
    // Cuts the extension and its dot: "tour.gpx" has 8 characters, minus 3 and minus 1 leaves
    // "tour". Without an extension the whole name is kept.
    std::string stem = ext ? name.substr(0, name.size() - ext->size() - 1) : name;
    // The stem becomes part of entry names and of the waypoint file's name, so an empty or
    // ill-formed one is replaced by the default.
    if (stem.empty() || !is_valid_utf8(stem)) return kDefaultStem;
    return stem;
}

// A waypoint file the user never chose is replaced only when an earlier export wrote it.
bool is_earlier_waypoint_export(const fs::path& path) {
    // A non-empty answer is a reason not to replace the target, and such a path is not even
    // opened.
    if (!refusal_of_target(path).empty()) return false;
    std::ifstream in(path, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cuts the buffer to the bytes really read. For a shorter file the rest would be zero bytes,
    // and a file that cannot be opened leaves an empty text, which matches nothing.
    head.resize(static_cast<size_t>(in.gcount()));
    // Looks for the name element as write_gpx_header writes it. The header escapes the name and
    // this search does not, so the constant must not contain characters that need escaping.
    return head.find(std::string("<name>") + kWaypointsDocumentName + "</name>") != std::string::npos;
}

// Returns quietly when the path is free or holds an earlier waypoint export, and throws otherwise.
void guard_waypoint_file(const fs::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is missing also counts as
    // existing.
    const bool exists = fs::exists(fs::symlink_status(path, ec));
    if (exists && !is_earlier_waypoint_export(path))
        throw UserError(fmt::format("Wegpunkt-GPX '{}' existiert bereits und wird nicht überschrieben.",
                                    db::path_text(path)));
}

}  // namespace

ExportCounts write_gpx_export(const ExportJob& job) {
    // With no options given, the result is one plain file that holds the caches and their
    // waypoints.
    const bool with_waypoints = job.call.opt_bool("includeWaypoints").value_or(true);
    const bool separate = job.call.opt_bool("separateWaypointsFile").value_or(false);
    const bool as_zip = job.call.opt_bool("asZip").value_or(false);
    uint64_t waypoint_total = 0;
    for (const auto& c : job.caches) waypoint_total += c.waypoints.size();
    // The second document needs at least one waypoint, so asking for a separate file without
    // having any creates none. With includeWaypoints false the waypoints go nowhere, whatever the
    // separate option says.
    const bool second_document = with_waypoints && separate && waypoint_total > 0;
    const bool waypoints_in_main = with_waypoints && !separate;
    const std::string stem = file_stem(job.path);
    const std::string path_text = db::path_text(job.path);

    // Filled in by the writer callbacks below, which capture these two by reference.
    GpxDocumentCounts main;
    uint64_t second_waypoints = 0;
    if (as_zip) {
        ZipArchive archive(job.path, ZipFailureTexts{
            [&](const std::string& cause) { return fmt::format("ZIP-Datei '{}' konnte nicht erstellt werden: {}", path_text, cause); },
            [](const std::string& entry, const std::string& cause) { return fmt::format("ZIP-Eintrag '{}' fehlgeschlagen: {}", entry, cause); },
            [](const std::string& cause) { return fmt::format("ZIP-Archiv konnte nicht abgeschlossen werden: {}", cause); }});
        // Each document streams into a scratch file that the archive reads when it is written.
        auto entry_failure = [](const std::string& entry) {
            // The entry name is captured by value because the returned callback outlives the call
            // that made it.
            return [entry](const std::string& cause) {
                return fmt::format("Schreiben von '{}' fehlgeschlagen: {}", entry, cause);
            };
        };
        const fs::path folder = job.path.parent_path();
        // The scratch file goes into the target's folder. `main_file` must stay alive until
        // archive.finish(), which is when the archive reads it.
        auto main_file = spool(folder, entry_failure(stem + ".gpx"),
                               [&](TextOutput& out) { main = write_main_document(out, job.caches, waypoints_in_main); });
        archive.add_file(stem + ".gpx", main_file->path());
        // Declared outside the if so that the scratch file still exists when finish() reads it.
        std::unique_ptr<TemporaryFile> waypoint_file;
        if (second_document) {
            waypoint_file = spool(folder, entry_failure(stem + "_wpts.gpx"),
                                  [&](TextOutput& out) { second_waypoints = write_waypoint_document(out, job.caches); });
            archive.add_file(stem + "_wpts.gpx", waypoint_file->path());
        }
        archive.finish();
    } else {
        // Placed next to the main file: "tour.gpx" gets "tour_wpts.gpx".
        fs::path waypoint_path = job.path.parent_path() / (stem + "_wpts.gpx");
        // Checked before the main file is written, so a refusal leaves the existing main file
        // untouched.
        if (second_document) guard_waypoint_file(waypoint_path);
        write_streamed(job.path,
                       [&](const std::string& cause) {
                           return fmt::format("GPX-Datei '{}' konnte nicht geschrieben werden: {}", path_text, cause);
                       },
                       [&](TextOutput& out) { main = write_main_document(out, job.caches, waypoints_in_main); });
        if (second_document) {
            write_streamed(waypoint_path,
                           [&](const std::string& cause) {
                               return fmt::format("Wegpunkt-GPX '{}' konnte nicht geschrieben werden: {}",
                                                  db::path_text(waypoint_path), cause);
                           },
                           [&](TextOutput& out) { second_waypoints = write_waypoint_document(out, job.caches); });
        }
    }
    // At most one of the two waypoint counts is above zero, since the waypoints go either into the
    // main document or into the second one. Logs are written only with caches, so they come from
    // the main document alone.
    return ExportCounts{main.waypoints + second_waypoints, main.logs};
}

}  // namespace sorvane::exports
