/*
 * Writes caches and their child waypoints as a KML document, either as a plain file or packed as
 * doc.kml in a KMZ archive. export_kml_file decides this by the path's extension and hands a
 * writer callback to run_cache_export_at. Both ways run the same write_kml, which emits the
 * styles, one folder per cache type and a last folder for the waypoints. Each placemark gets an
 * HTML description inside a CDATA section and refers to its style by id, so the style table and
 * kml_style_id have to agree.
 */
#include "exports/kml_writer.h"

#include "db/collection_paths.h"
#include "exports/export_text.h"
#include "exports/replacing_file.h"
#include "exports/zip_archive.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace fs = std::filesystem;

namespace sorvane::exports {

namespace {

// Has no trailing slash because the icon paths in kStyles begin with one.
constexpr std::string_view kIconBase = "https://maps.google.com";

struct KmlStyle {
    const char* id;
    // KML order is alpha, blue, green, red, not the HTML order: "ff81b910" is the opaque colour
    // #10b981.
    const char* color;
    const char* icon;
};

// The ids are the targets of the styleUrl references. Every id returned by kml_style_id, and the
// "style_waypoint" used in write_kml, needs an entry here, or its placemarks point to a style that
// does not exist.
constexpr KmlStyle kStyles[] = {
    {"style_tradi", "ff81b910", "/mapfiles/kml/paddle/grn-circle.png"},
    {"style_multi", "ff0b9ef5", "/mapfiles/kml/paddle/ylw-circle.png"},
    {"style_mystery", "fff6823b", "/mapfiles/kml/paddle/blu-circle.png"},
    {"style_earth", "ffd4b606", "/mapfiles/kml/paddle/ltblu-circle.png"},
    {"style_virtual", "fff755a8", "/mapfiles/kml/paddle/purple-circle.png"},
    {"style_letterbox", "ff9948ec", "/mapfiles/kml/paddle/pink-circle.png"},
    {"style_wherigo", "fff16663", "/mapfiles/kml/paddle/purple-stars.png"},
    {"style_event", "ff4444ef", "/mapfiles/kml/paddle/red-circle.png"},
    {"style_found", "ff08b3ea", "/mapfiles/kml/paddle/ylw-stars.png"},
    {"style_archived", "ff8b7464", "/mapfiles/kml/paddle/wht-blank.png"},
    {"style_other", "ffb8a394", "/mapfiles/kml/paddle/wht-circle.png"},
    {"style_waypoint", "fff8bd38", "/mapfiles/kml/shapes/placemark_square.png"},
};

// Filled by position in both language tables, and all fields have the same type, so the compiler
// does not notice swapped texts. The labels are inserted without escaping and must be valid in
// markup as they stand.
struct KmlTexts {
    const char* type;
    const char* size;
    const char* coordinates;
    const char* active;
    const char* disabled;
    const char* archived;
    const char* found;
    const char* placed_by;
    const char* found_date;
    const char* note;
    const char* user_data;
    const char* hint;
    const char* open_listing;
    const char* waypoint_folder;
};

constexpr KmlTexts kGerman{"Typ", "Größe", "Koordinaten", "Aktiv", "Deaktiviert", "Archiviert", "Gefunden",
                           "Versteckt von", "Funddatum", "Notiz", "Benutzerdaten", "Hinweis", "Listing öffnen",
                           "Unterwegpunkte"};
constexpr KmlTexts kEnglish{"Type", "Size", "Coordinates", "Active", "Disabled", "Archived", "Found", "Placed By",
                            "Found Date", "Personal Note", "User Data", "Hint", "Open Listing", "Child Waypoints"};

std::string esc(std::string_view s) { return xml_escape(s); }

// A CDATA section ends at the first "]]>", and escaping has no meaning inside it. Each occurrence
// is therefore split over two sections: "]]" ends the first, ">" starts the second, and a reader
// joins them back to "]]>".
void close_cdata_safely(std::string& description) {
    size_t pos = 0;
    while ((pos = description.find("]]>", pos)) != std::string::npos) {
        description.replace(pos, 3, "]]]]><![CDATA[>");
        // The length of the replacement. It contains "]]>" itself, so a search that resumed any
        // earlier could find it again and never finish.
        pos += 15;
    }
}

// Archived comes first, then disabled; found shows only for a cache that is still available.
const char* status_text(const caches::CacheRecord& r, const KmlTexts& t) {
    if (r.archived) return t.archived;
    if (!r.available) return t.disabled;
    return r.found ? t.found : t.active;
}

// Builds an HTML fragment, so record values are escaped here for HTML. placemark puts the result
// into CDATA without a second escaping, which would make the tags visible as text.
std::string cache_description(const caches::CacheRecord& r, const KmlTexts& t) {
    std::string d = fmt::format("<b>{} — {}</b><br/>", esc(r.gc_code), esc(r.name));
    d += fmt::format("{}: {} | D/T: {} / {} | {}: {}<br/>", t.type, esc(r.cache_type), format_rating(r.difficulty),
                     format_rating(r.terrain), t.size, esc(r.container));
    d += fmt::format("Status: {} | {}: {}", status_text(r, t), t.coordinates, esc(format_ddm(r.lat, r.lon)));
    if (r.favorite_points) d += fmt::format(" | Fav: {}", *r.favorite_points);
    d += "<br/>";
    if (r.owner && !r.owner->empty()) {
        d += "Owner: " + esc(*r.owner);
        // The placed-by name appears only where it adds something: owner "fox" with the same name
        // gives "Owner: fox", while "fox team" gives "Owner: fox (Placed By: fox team)". Without
        // an owner the whole line is left out, this name included.
        if (r.placed_by && !r.placed_by->empty() && *r.placed_by != *r.owner)
            d += fmt::format(" ({}: {})", t.placed_by, esc(*r.placed_by));
        d += "<br/>";
    }
    if (r.found_date && !r.found_date->empty()) d += fmt::format("{}: {}<br/>", t.found_date, esc(*r.found_date));
    if (r.personal_note && !trim_white_space(*r.personal_note).empty())
        d += fmt::format("{}: {}<br/>", t.note, esc(trim_white_space(*r.personal_note)));
    const std::optional<std::string>* user_data[] = {&r.user_data_1, &r.user_data_2, &r.user_data_3, &r.user_data_4};
    // Blank fields are skipped but keep their number, so a lone third field is labelled "User Data
    // 3".
    for (int i = 0; i < 4; ++i) {
        const auto& v = *user_data[i];
        if (v && !trim_white_space(*v).empty()) d += fmt::format("{} {}: {}<br/>", t.user_data, i + 1, esc(*v));
    }
    if (r.encoded_hints && !trim_white_space(*r.encoded_hints).empty())
        d += fmt::format("{}: {}<br/>", t.hint, esc(*r.encoded_hints));
    d += fmt::format("<a href=\"{}\">{}</a>", esc(listing_url(r)), t.open_listing);
    // Runs last, over the finished text, so that it covers every value added above.
    close_cdata_safely(d);
    return d;
}

// The waypoint counterpart of cache_description, with the same duties: escape the values, then
// make the whole text fit for CDATA. It names the parent cache because the waypoints of all caches
// share one folder.
std::string waypoint_description(const caches::Waypoint& w, const KmlTexts& t) {
    std::string d = fmt::format("<b>{} — {}</b> ({})<br/>Cache: {}<br/>{}: {}", esc(w.code), esc(w.name),
                                esc(w.waypoint_type), esc(w.parent_gc_code), t.coordinates,
                                esc(format_ddm(w.lat, w.lon)));
    if (w.comment && !trim_white_space(*w.comment).empty()) d += "<br/>" + esc(*w.comment);
    close_cdata_safely(d);
    return d;
}

// KML's Placemark orders description before styleUrl, so it is written first.
void placemark(std::string& out, std::string_view escaped_name, std::string_view style, const std::string& description,
               double lat, double lon) {
    // KML coordinates are longitude, latitude, altitude, the reverse of the parameter order: lat
    // 52.5 and lon 13.4 give "13.400000,52.500000,0". The name is written as received and must
    // already be escaped; style is the bare id, and the "#" is added here.
    fmt::format_to(std::back_inserter(out),
                   "      <Placemark>\r\n        <name>{}</name>\r\n"
                   "        <description><![CDATA[{}]]></description>\r\n"
                   "        <styleUrl>#{}</styleUrl>\r\n"
                   "        <Point><coordinates>{:.6f},{:.6f},0</coordinates></Point>\r\n      </Placemark>\r\n",
                   escaped_name, description, style, lon, lat);
}

// Writes the complete document and returns the number of waypoints. Any german value of false
// selects English; nothing else depends on the language.
uint64_t write_kml(TextOutput& out, const std::vector<ExportCache>& caches, std::string_view doc_name, bool german) {
    const KmlTexts& t = german ? kGerman : kEnglish;
    std::string& b = out.text();
    fmt::format_to(std::back_inserter(b),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\r\n"
                   "  <Document>\r\n    <name>{}</name>\r\n    <description>Exported by Sorvane</description>\r\n",
                   esc(doc_name));
    for (const auto& s : kStyles)
        fmt::format_to(std::back_inserter(b),
                       "    <Style id=\"{}\">\r\n      <IconStyle>\r\n        <color>{}</color>\r\n"
                       "        <scale>1.0</scale>\r\n        <Icon><href>{}{}</href></Icon>\r\n      </IconStyle>\r\n"
                       "    </Style>\r\n",
                       s.id, s.color, kIconBase, s.icon);

    // Folders by the type text in byte order; load order within a folder.
    std::vector<size_t> order(caches.size());
    // Sorts positions instead of records, which leaves the caller's list untouched for the
    // waypoint pass below. Types Multi, Traditional, Multi give the order 0, 2, 1.
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t c) {
        return caches[a].record.cache_type < caches[c].record.cache_type;
    });
    for (size_t i = 0; i < order.size(); ++i) {
        const caches::CacheRecord& r = caches[order[i]].record;
        // A folder starts whenever the type differs from the one before, which yields one folder
        // per type only because the list is sorted. With the order 0, 2, 1 above, the first step
        // opens a folder, the second stays in it, and the third closes it and opens the next.
        if (i == 0 || caches[order[i - 1]].record.cache_type != r.cache_type) {
            if (i > 0) out.text() += "    </Folder>\r\n";
            fmt::format_to(std::back_inserter(out.text()), "    <Folder>\r\n      <name>{}</name>\r\n", esc(r.cache_type));
        }
        placemark(out.text(), esc(r.gc_code + " - " + r.name), kml_style_id(r), cache_description(r, t), r.lat, r.lon);
        out.spill();
    }
    // The loop closes a folder only when another follows, so the last one is closed here. An empty
    // list opened none.
    if (!order.empty()) out.text() += "    </Folder>\r\n";

    uint64_t waypoints = 0;
    // The total is needed first, so that an export without waypoints gets no empty folder.
    for (const auto& c : caches) waypoints += c.waypoints.size();
    if (waypoints > 0) {
        fmt::format_to(std::back_inserter(out.text()), "    <Folder>\r\n      <name>{}</name>\r\n", t.waypoint_folder);
        for (const auto& c : caches) {
            // The parent code goes into the name to tell apart waypoints of different caches, as
            // in "PK01 (GC123) - Parking". The joined text is escaped as a whole.
            for (const auto& w : c.waypoints)
                placemark(out.text(), esc(fmt::format("{} ({}) - {}", w.code, w.parent_gc_code, w.name)),
                          "style_waypoint", waypoint_description(w, t), w.lat, w.lon);
            out.spill();
        }
        out.text() += "    </Folder>\r\n";
    }
    out.text() += "  </Document>\r\n</kml>\r\n";
    return waypoints;
}

}  // namespace

// State comes before type: archived beats found, and found beats the type's own style. A found
// Traditional cache gets "style_found", and once archived "style_archived". Availability has no
// influence here, it shows only in the description.
std::string kml_style_id(const caches::CacheRecord& r) {
    if (r.archived) return "style_archived";
    if (r.found) return "style_found";
    switch (type_family(r.cache_type)) {
        case TypeFamily::Traditional: return "style_tradi";
        case TypeFamily::Multi: return "style_multi";
        case TypeFamily::Mystery: return "style_mystery";
        case TypeFamily::Earth: return "style_earth";
        case TypeFamily::Virtual: return "style_virtual";
        case TypeFamily::Letterbox: return "style_letterbox";
        case TypeFamily::Wherigo: return "style_wherigo";
        case TypeFamily::Event: return "style_event";
        case TypeFamily::Lab:  // Lab caches have no style of their own
        case TypeFamily::Other: break;
    }
    return "style_other";
}

Json export_kml_file(CommandCall& call) {
    const fs::path path = with_default_extension(fs::path(call.str("path")), "kmz");
    const std::string extension = extension_of(path);
    const bool plain = equals_ignoring_ascii_case(extension, "kml");
    const bool kmz = equals_ignoring_ascii_case(extension, "kmz");
    CacheExport format{plain ? "KML" : "KMZ", "kmz", [kmz](const ExportJob& job) {
        const std::string& lang = job.call.str("lang");
        // Only "en", in any case, selects English; every other value gives German.
        const bool german = !equals_ignoring_ascii_case(lang, "en");
        const std::string& doc_name = job.call.str("docName");
        const std::string path_text = db::path_text(job.path);
        // Set inside the writer callbacks below through their reference capture and read after
        // they have run.
        uint64_t waypoints = 0;
        if (kmz) {
            ZipArchive archive(job.path, ZipFailureTexts{
                [&](const std::string& cause) { return fmt::format("KMZ-Datei '{}' konnte nicht erstellt werden: {}", path_text, cause); },
                [](const std::string&, const std::string& cause) { return fmt::format("KMZ-Eintrag 'doc.kml' fehlgeschlagen: {}", cause); },
                [](const std::string& cause) { return fmt::format("KMZ-Archiv konnte nicht abgeschlossen werden: {}", cause); }});
            // The document streams into a scratch file that the archive reads when it is written.
            auto document = spool(job.path.parent_path(),
                                  [](const std::string& cause) { return fmt::format("KMZ-Schreibfehler: {}", cause); },
                                  [&](TextOutput& out) { waypoints = write_kml(out, job.caches, doc_name, german); });
            // document has to stay alive until finish() is done, as the archive reads the scratch
            // file by its path and not from memory.
            archive.add_file("doc.kml", document->path());
            archive.finish();
        } else {
            write_streamed(job.path,
                           [&](const std::string& cause) {
                               return fmt::format("KML-Datei '{}' konnte nicht geschrieben werden: {}", path_text, cause);
                           },
                           [&](TextOutput& out) { waypoints = write_kml(out, job.caches, doc_name, german); });
        }
        return ExportCounts{waypoints, 0};
    }};
    // The callback does its work from within this call, which supplies the job with the caches and
    // the path.
    return run_cache_export_at(call, path, format);
}

}  // namespace sorvane::exports
