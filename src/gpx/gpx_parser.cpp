#include "gpx/gpx_parser.h"

#include "gpx/gpx_file.h"
#include "gpx/text.h"
#include "gpx/wpt_reader.h"
#include "gpx/xml_lookup.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <unordered_map>

namespace sorvane::gpx {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

[[noreturn]] void fail_format(const std::string& reason) {
    throw GpxReadError(fmt::format("Ungültiges GPX/XML-Format: {}", reason));
}

const char* status_text(pugi::xml_parse_status status) {
    switch (status) {
        case pugi::status_out_of_memory: return "nicht genug Arbeitsspeicher";
        case pugi::status_unrecognized_tag: return "unbekanntes Tag";
        case pugi::status_bad_pi: return "fehlerhafte Verarbeitungsanweisung";
        case pugi::status_bad_comment: return "fehlerhafter Kommentar";
        case pugi::status_bad_cdata: return "fehlerhafter CDATA-Abschnitt";
        case pugi::status_bad_doctype: return "fehlerhafte Dokumenttyp-Deklaration";
        case pugi::status_bad_pcdata: return "fehlerhafter Text";
        case pugi::status_bad_start_element: return "fehlerhaftes Start-Tag";
        case pugi::status_bad_attribute: return "fehlerhaftes Attribut";
        case pugi::status_bad_end_element: return "fehlerhaftes End-Tag";
        case pugi::status_end_element_mismatch: return "End-Tag passt nicht zum Start-Tag";
        case pugi::status_no_document_element: return "kein Wurzelelement gefunden";
        default: return "Lesefehler";
    }
}

// Entities declared in a DOCTYPE are never expanded, so a document that needs
// them cannot be read faithfully; it is refused as a whole.
void refuse_doctype(const pugi::xml_document& document) {
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_doctype)
            fail_format("Dokumenttyp-Deklarationen (DOCTYPE) werden nicht unterstützt.");
}

// Waypoints that mark corrected coordinates of a cache in the same file.
void apply_correction_markers(GpxReadResult& result) {
    if (result.caches.empty()) return;
    std::unordered_map<std::string, std::size_t> first_cache;
    for (std::size_t i = 0; i < result.caches.size(); ++i)
        first_cache.emplace(ascii_upper(result.caches[i].gc_code), i);
    for (const GpxWaypoint& waypoint : result.waypoints) {
        const std::string name = ascii_lower(waypoint.name);
        const bool original = name == "original coordinates";
        const bool marker = original || name.find("corrected coordinates") != std::string::npos ||
                            name.find("korrigierte koordinaten") != std::string::npos ||
                            (waypoint.comment &&
                             ascii_lower(*waypoint.comment).find("corrected coordinates") != std::string::npos);
        if (!marker) continue;
        const auto found = first_cache.find(ascii_upper(waypoint.parent_gc_code));
        if (found == first_cache.end()) continue;
        GpxCache& cache = result.caches[found->second];
        cache.has_corrected_coords = true;
        if (original && !cache.orig_lat) {
            cache.orig_lat = waypoint.lat;
            cache.orig_lon = waypoint.lon;
        }
    }
}

GpxReadResult parse_checked_text(std::string& text, const std::optional<std::string>& cacher_name) {
    std::size_t start = 0;
    while (std::string_view(text).substr(start, kUtf8Bom.size()) == kUtf8Bom) start += kUtf8Bom.size();

    pugi::xml_document document;
    constexpr unsigned options = pugi::parse_default | pugi::parse_comments | pugi::parse_doctype;
    const pugi::xml_parse_result parsed =
        document.load_buffer_inplace(text.data() + start, text.size() - start, options, pugi::encoding_utf8);
    if (!parsed)
        fail_format(fmt::format("{} (Byte {})", status_text(parsed.status), start + static_cast<std::size_t>(parsed.offset)));
    refuse_doctype(document);

    std::optional<std::string> name;
    if (cacher_name) {
        const std::string_view trimmed = trim_unicode(*cacher_name);
        if (!trimmed.empty()) name = std::string(trimmed);
    }

    GpxReadResult result;
    for_each_element_in_subtree(document, [&](pugi::xml_node element) {
        if (local_name(element) != "wpt") return;
        WptVerdict verdict = parse_gpx_waypoint(element, name);
        if (auto* cache = std::get_if<GpxCache>(&verdict))
            result.caches.push_back(std::move(*cache));
        else if (auto* waypoint = std::get_if<GpxWaypoint>(&verdict))
            result.waypoints.push_back(std::move(*waypoint));
        else
            ++result.skipped;
    });
    apply_correction_markers(result);
    return result;
}

}  // namespace

GpxReadResult read_gpx_file(const std::filesystem::path& path, const std::optional<std::string>& cacher_name) {
    std::string text = read_gpx_file_text(path);
    return parse_checked_text(text, cacher_name);
}

GpxReadResult parse_gpx_text(std::string text, const std::optional<std::string>& cacher_name) {
    const std::size_t invalid = find_invalid_utf8(text);
    if (invalid != std::string_view::npos)
        fail_format(fmt::format("Der Text ist nicht gültig UTF-8-kodiert (Byte {}).", invalid));
    return parse_checked_text(text, cacher_name);
}

}  // namespace sorvane::gpx
