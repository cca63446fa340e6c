#include "gpx/gpx_parser.h"

#include "gpx/gpx_file.h"
#include "gpx/text.h"
#include "gpx/wpt_reader.h"
#include "gpx/xml_lookup.h"
#include "gpx/xml_outline.h"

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

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_doctype;

// The wpt and the wpt elements nested in it, in document order (a stack of its
// own, so that no depth of nesting can exhaust the call stack).
void read_wpt(pugi::xml_node wpt, const std::optional<std::string>& cacher_name, GpxReadResult& result) {
    std::vector<pugi::xml_node> pending{wpt};
    while (!pending.empty()) {
        const pugi::xml_node next = pending.back();
        pending.pop_back();
        WptScan scan = scan_wpt(next);
        WptVerdict verdict = parse_scanned_waypoint(next, scan, cacher_name);
        if (auto* cache = std::get_if<GpxCache>(&verdict))
            result.caches.push_back(std::move(*cache));
        else if (auto* waypoint = std::get_if<GpxWaypoint>(&verdict))
            result.waypoints.push_back(std::move(*waypoint));
        else
            ++result.skipped;
        pending.insert(pending.end(), scan.nested_wpts.rbegin(), scan.nested_wpts.rend());
    }
}

// Every wpt element below root, at any depth, in document order.
void read_wpts_below(pugi::xml_node root, const std::optional<std::string>& cacher_name, GpxReadResult& result) {
    for_each_element_in_subtree(root, [&](pugi::xml_node element, std::string_view name) {
        if (name != "wpt") return true;
        read_wpt(element, cacher_name, result);
        return false;  // read_wpt has read what lies below it
    });
}

// One tree of the whole text, parsed in place; `start` skips the byte-order marks.
GpxReadResult read_as_one_tree(char* text, std::size_t size, std::size_t start,
                               const std::optional<std::string>& cacher_name) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer_inplace(text + start, size - start, kParseOptions, pugi::encoding_utf8);
    if (!parsed)
        fail_format(fmt::format("{} (Byte {})", status_text(parsed.status), start + static_cast<std::size_t>(parsed.offset)));
    refuse_doctype(document);
    GpxReadResult result;
    read_wpts_below(document, cacher_name, result);
    return result;
}

// Children of the root are parsed together in batches of about this size.
constexpr std::size_t kBatchBytes = std::size_t{256} << 10;

// Small trees of a few children of the root each (wpt elements, usually), so
// the trees never cost more than a batch's worth of memory. Each batch is
// parsed in place in one reused buffer, leaving `body` as it is. Absent when a
// batch does not parse: the whole text then decides.
std::optional<GpxReadResult> read_in_batches(std::string_view body, const std::vector<ElementSpan>& children,
                                             const std::optional<std::string>& cacher_name) {
    pugi::xml_document document;
    // The text around the children (prolog, root tags, what stands between the
    // children, epilog) must parse as well, so that every byte has been through
    // the XML reader just as when the whole text is parsed at once.
    std::string batch;
    std::size_t outside = 0;
    for (const ElementSpan& child : children) {
        batch.append(body, outside, child.begin - outside);
        outside = child.end;
    }
    batch.append(body, outside, std::string_view::npos);
    if (!document.load_buffer_inplace(batch.data(), batch.size(), kParseOptions, pugi::encoding_utf8))
        return std::nullopt;

    GpxReadResult result;
    for (std::size_t first = 0; first < children.size();) {
        std::size_t last = first;
        while (last + 1 < children.size() && children[last + 1].end - children[first].begin <= kBatchBytes) ++last;
        batch.assign(body, children[first].begin, children[last].end - children[first].begin);
        if (!document.load_buffer_inplace(batch.data(), batch.size(), kParseOptions | pugi::parse_fragment,
                                          pugi::encoding_utf8))
            return std::nullopt;
        read_wpts_below(document, cacher_name, result);
        first = last + 1;
    }
    return result;
}

// `text` is valid UTF-8; it may be changed.
GpxReadResult parse_checked_text(char* text, std::size_t size, const std::optional<std::string>& cacher_name) {
    const std::string_view all(text, size);
    std::size_t start = 0;
    while (all.substr(start, kUtf8Bom.size()) == kUtf8Bom) start += kUtf8Bom.size();

    std::optional<std::string> name;
    if (cacher_name) {
        const std::string_view trimmed = trim_unicode(*cacher_name);
        if (!trimmed.empty()) name = std::string(trimmed);
    }

    const std::string_view body = all.substr(start);
    std::optional<GpxReadResult> result;
    if (const auto children = root_child_elements(body)) result = read_in_batches(body, *children, name);
    if (!result) result = read_as_one_tree(text, size, start, name);
    apply_correction_markers(*result);
    return std::move(*result);
}

}  // namespace

GpxReadResult read_gpx_file(const std::filesystem::path& path, const std::optional<std::string>& cacher_name) {
    FileText text = read_gpx_file_text(path);
    return parse_checked_text(text.bytes.get(), text.size, cacher_name);
}

GpxReadResult parse_gpx_text(std::string text, const std::optional<std::string>& cacher_name) {
    const std::size_t invalid = find_invalid_utf8(text);
    if (invalid != std::string_view::npos)
        fail_format(fmt::format("Der Text ist nicht gültig UTF-8-kodiert (Byte {}).", invalid));
    return parse_checked_text(text.data(), text.size(), cacher_name);
}

}  // namespace sorvane::gpx
