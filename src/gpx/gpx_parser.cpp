#include "gpx/gpx_parser.h"

#include "gpx/gpx_file.h"
#include "gpx/text.h"
#include "gpx/wpt_reader.h"
#include "gpx/wpt_rules.h"
#include "gpx/xml_lookup.h"
#include "gpx/xml_outline.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <iterator>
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
        const CorrectionMarker marker = correction_marker(waypoint);
        if (marker == CorrectionMarker::None) continue;
        const auto found = first_cache.find(ascii_upper(waypoint.parent_gc_code));
        if (found == first_cache.end()) continue;
        GpxCache& cache = result.caches[found->second];
        cache.has_corrected_coords = true;
        if (marker == CorrectionMarker::Original && !cache.orig_lat) {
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
// parsed in place in one reused buffer, leaving `body` as it is, and its
// records go to `take` (false: stop reading). False when a batch does not
// parse: the whole text then decides.
template <class Take>
bool read_in_batches(std::string_view body, const std::vector<ElementSpan>& children,
                     const std::optional<std::string>& cacher_name, const Take& take) {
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
    if (!document.load_buffer_inplace(batch.data(), batch.size(), kParseOptions, pugi::encoding_utf8)) return false;

    for (std::size_t first = 0; first < children.size();) {
        std::size_t last = first;
        while (last + 1 < children.size() && children[last + 1].end - children[first].begin <= kBatchBytes) ++last;
        batch.assign(body, children[first].begin, children[last].end - children[first].begin);
        if (!document.load_buffer_inplace(batch.data(), batch.size(), kParseOptions | pugi::parse_fragment,
                                          pugi::encoding_utf8))
            return false;
        GpxReadResult part;
        read_wpts_below(document, cacher_name, part);
        if (!take(std::move(part))) return true;
        first = last + 1;
    }
    return true;
}

void append_records(GpxReadResult& to, GpxReadResult&& part) {
    if (to.caches.empty()) {
        to.caches = std::move(part.caches);
    } else {
        std::move(part.caches.begin(), part.caches.end(), std::back_inserter(to.caches));
    }
    std::move(part.waypoints.begin(), part.waypoints.end(), std::back_inserter(to.waypoints));
    to.skipped += part.skipped;
}

std::string_view without_boms(std::string_view all) {
    while (all.substr(0, kUtf8Bom.size()) == kUtf8Bom) all.remove_prefix(kUtf8Bom.size());
    return all;
}

std::optional<std::string> trimmed_name(const std::optional<std::string>& cacher_name) {
    if (!cacher_name) return std::nullopt;
    const std::string_view trimmed = trim_unicode(*cacher_name);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

bool is_wpt_element(std::string_view body, const ElementSpan& span) {
    const std::string_view tag = body.substr(span.begin, 5);
    return tag.size() == 5 && tag.substr(0, 4) == "<wpt" &&
           (tag[4] == '>' || tag[4] == '/' || tag[4] == ' ' || tag[4] == '\t' || tag[4] == '\n' || tag[4] == '\r');
}

// What apply_correction_markers does over the whole file, batch by batch: a
// marker is kept until the first cache of its code is read, and a marker for
// a cache already handed on that would change it ends the streaming.
class StreamedMarkers {
public:
    // False when a marker of this batch changes a cache handed on before.
    bool apply(GpxReadResult& part) {
        for (const GpxWaypoint& waypoint : part.waypoints) {
            const CorrectionMarker marker = correction_marker(waypoint);
            if (marker == CorrectionMarker::None) continue;
            const bool original = marker == CorrectionMarker::Original;
            const std::string key = ascii_upper(waypoint.parent_gc_code);
            if (const auto done = handed_.find(key); done != handed_.end()) {
                if (!done->second.corrected || (original && !done->second.has_original)) return false;
                continue;
            }
            pending_[key].push_back({original, waypoint.lat, waypoint.lon});
        }
        for (GpxCache& cache : part.caches) {
            std::string key = ascii_upper(cache.gc_code);
            if (handed_.count(key)) continue;  // only the file's first cache of a code takes markers
            if (const auto found = pending_.find(key); found != pending_.end()) {
                for (const Marker& marker : found->second) {
                    cache.has_corrected_coords = true;
                    if (marker.original && !cache.orig_lat) {
                        cache.orig_lat = marker.lat;
                        cache.orig_lon = marker.lon;
                    }
                }
                pending_.erase(found);
            }
            handed_.emplace(std::move(key), Handed{cache.has_corrected_coords, cache.orig_lat.has_value()});
        }
        return true;
    }

private:
    struct Marker {
        bool original;
        double lat, lon;
    };
    struct Handed {
        bool corrected;
        bool has_original;
    };
    std::unordered_map<std::string, std::vector<Marker>> pending_;
    std::unordered_map<std::string, Handed> handed_;
};

// `text` is valid UTF-8; it may be changed.
GpxReadResult parse_checked_text(char* text, std::size_t size, const std::optional<std::string>& cacher_name) {
    const std::string_view body = without_boms({text, size});
    const std::size_t start = size - body.size();
    const std::optional<std::string> name = trimmed_name(cacher_name);
    GpxReadResult result;
    const auto children = root_child_elements(body);
    const bool read = children && read_in_batches(body, *children, name, [&](GpxReadResult&& part) {
        append_records(result, std::move(part));
        return true;
    });
    if (!read) result = read_as_one_tree(text, size, start, name);
    apply_correction_markers(result);
    return result;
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

GpxStreamEnd stream_gpx_file(const std::filesystem::path& path, const std::optional<std::string>& cacher_name,
                             const GpxCacheBatchTaker& take) {
    FileText text = read_gpx_file_text(path);
    const std::string_view body = without_boms(text.view());
    const std::optional<std::string> name = trimmed_name(cacher_name);
    GpxStreamEnd end;
    const auto children = root_child_elements(body);
    if (!children) return end;
    for (const ElementSpan& child : *children)
        if (is_wpt_element(body, child)) ++end.cache_estimate;
    StreamedMarkers markers;
    bool stopped = false;
    const bool read = read_in_batches(body, *children, name, [&](GpxReadResult&& part) {
        if (!markers.apply(part)) return !(stopped = true);
        std::move(part.waypoints.begin(), part.waypoints.end(), std::back_inserter(end.waypoints));
        end.skipped += part.skipped;
        end.caches += part.caches.size();
        if (!part.caches.empty() && !take(std::move(part.caches), end.cache_estimate)) stopped = true;
        return !stopped;
    });
    end.complete = read && !stopped;
    return end;
}

}  // namespace sorvane::gpx
