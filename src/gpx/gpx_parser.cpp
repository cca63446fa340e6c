#include "gpx/gpx_parser.h"

#include "gpx/gpx_file.h"
#include "util/ascii_text.h"
#include "util/unicode_text.h"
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

enum class BatchesEnd { Complete, Unusual, Stopped };

// How far the reading has come when a batch is handed on.
struct BatchProgress {
    std::size_t wpt_children = 0;  // top-level wpt elements so far
    std::size_t scanned = 0;       // bytes of the document outlined so far
    bool at_end = false;           // the whole document is outlined
};

bool is_wpt_element(std::string_view tag) {
    return tag.size() == 5 && tag.substr(0, 4) == "<wpt" &&
           (tag[4] == '>' || tag[4] == '/' || tag[4] == ' ' || tag[4] == '\t' || tag[4] == '\n' || tag[4] == '\r');
}

// Small trees of a few children of the root each (wpt elements, usually), so
// the trees never cost more than a batch's worth of memory. Each batch is
// copied into one reused buffer and parsed there, and its records go to
// `take(part, progress)` (false: stop reading). Unusual when the outline
// cannot split the document or a batch does not parse: the whole text then
// decides.
template <class Take>
BatchesEnd read_in_batches(RootChildScan& scan, const std::optional<std::string>& cacher_name, const Take& take) {
    pugi::xml_document document;
    std::string batch;
    std::optional<ElementSpan> first;
    ElementSpan last;
    BatchProgress progress;
    for (;;) {
        ElementSpan child;
        const RootChildScan::Step step = scan.next(child);
        if (step == RootChildScan::Step::Unusual) return BatchesEnd::Unusual;
        if (step == RootChildScan::Step::Child) {
            if (is_wpt_element(scan.text(child.begin, std::min(child.begin + 5, child.end)))) ++progress.wpt_children;
            if (!first || child.end - first->begin <= kBatchBytes) {
                if (!first) first = child;
                last = child;
                continue;
            }
        }
        if (first) {
            batch.assign(scan.text(first->begin, last.end));
            if (!document.load_buffer_inplace(batch.data(), batch.size(), kParseOptions | pugi::parse_fragment,
                                              pugi::encoding_utf8))
                return BatchesEnd::Unusual;
            GpxReadResult part;
            read_wpts_below(document, cacher_name, part);
            progress.scanned = scan.scanned();
            progress.at_end = step == RootChildScan::Step::End;
            if (!take(std::move(part), progress)) return BatchesEnd::Stopped;
        }
        if (step == RootChildScan::Step::End) break;
        scan.release_before(child.begin);
        first = last = child;
    }
    // The text around the children (prolog, root tags, what stands between the
    // children, epilog) must parse as well, so that every byte has been through
    // the XML reader just as when the whole text is parsed at once.
    batch = scan.outside();
    if (!document.load_buffer_inplace(batch.data(), batch.size(), kParseOptions, pugi::encoding_utf8))
        return BatchesEnd::Unusual;
    return BatchesEnd::Complete;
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
    const std::string_view trimmed = trim_white_space(*cacher_name);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

// What apply_correction_markers does over the whole file, batch by batch: a
// marker is kept until the first cache of its code is read, and a marker for
// a cache already handed on that would change it ends the streaming. With the
// file's waypoints known from an earlier reading, every marker is there
// before the first cache.
class StreamedMarkers {
public:
    explicit StreamedMarkers(const std::vector<GpxWaypoint>* known) : known_(known != nullptr) {
        if (known)
            for (const GpxWaypoint& waypoint : *known) remember(waypoint);
    }

    // False when a marker of this batch changes a cache handed on before.
    bool apply(GpxReadResult& part) {
        for (const GpxWaypoint& waypoint : part.waypoints) {
            if (known_) break;
            const CorrectionMarker marker = correction_marker(waypoint);
            if (marker == CorrectionMarker::None) continue;
            if (const auto done = handed_.find(ascii_upper(waypoint.parent_gc_code)); done != handed_.end()) {
                if (!done->second.corrected || (marker == CorrectionMarker::Original && !done->second.has_original))
                    return false;
                continue;
            }
            remember(waypoint);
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
    void remember(const GpxWaypoint& waypoint) {
        const CorrectionMarker marker = correction_marker(waypoint);
        if (marker == CorrectionMarker::None) return;
        pending_[ascii_upper(waypoint.parent_gc_code)].push_back(
            {marker == CorrectionMarker::Original, waypoint.lat, waypoint.lon});
    }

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
    bool known_;
};

// The file's text without its leading byte-order marks, piece by piece.
RootChildScan::Refill file_refill(GpxFilePieces& file) {
    return [&file, started = false](std::string& text, std::size_t at_least) mutable {
        if (started) return file.append(text, at_least);
        started = true;
        std::string head;
        bool more = true;
        while (more) {
            more = file.append(head, at_least);
            std::size_t marks = 0;
            while (head.compare(marks, kUtf8Bom.size(), kUtf8Bom) == 0) marks += kUtf8Bom.size();
            head.erase(0, marks);
            if (!head.empty() && kUtf8Bom.substr(0, head.size()) != head) break;  // more marks cannot follow
        }
        text += head;
        return more || !head.empty();
    };
}

// The records of a file read in pieces go to `take(part, estimate)`, with an
// estimate of the file's top-level wpt elements.
template <class Take>
BatchesEnd read_file_in_batches(const std::filesystem::path& path, const std::optional<std::string>& name,
                                const Take& take) {
    GpxFilePieces file(path);
    RootChildScan scan(file_refill(file));
    return read_in_batches(scan, name, [&](GpxReadResult&& part, const BatchProgress& progress) {
        std::size_t estimate = progress.wpt_children;
        if (!progress.at_end && file.size() && progress.scanned > 0)
            estimate = std::max(estimate, static_cast<std::size_t>(static_cast<double>(progress.wpt_children) *
                                                                   static_cast<double>(*file.size()) /
                                                                   static_cast<double>(progress.scanned)));
        return take(std::move(part), estimate);
    });
}

// One tree of a whole file, for the documents the batches cannot read (up to
// the smaller cap of a whole file).
GpxReadResult read_file_as_one_tree(const std::filesystem::path& path, const std::optional<std::string>& name) {
    FileText text = read_gpx_file_text(path);
    const std::size_t start = text.size - without_boms(text.view()).size();
    return read_as_one_tree(text.bytes.get(), text.size, start, name);
}

}  // namespace

GpxReadResult read_gpx_file(const std::filesystem::path& path, const std::optional<std::string>& cacher_name) {
    const std::optional<std::string> name = trimmed_name(cacher_name);
    GpxReadResult result;
    const BatchesEnd read = read_file_in_batches(path, name, [&](GpxReadResult&& part, std::size_t) {
        append_records(result, std::move(part));
        return true;
    });
    if (read != BatchesEnd::Complete) {
        result = {};  // before the tree is built: the two are never held at once
        result = read_file_as_one_tree(path, name);
    }
    apply_correction_markers(result);
    return result;
}

GpxReadResult parse_gpx_text(std::string text, const std::optional<std::string>& cacher_name) {
    const std::size_t invalid = find_invalid_utf8(text);
    if (invalid != std::string_view::npos)
        fail_format(fmt::format("Der Text ist nicht gültig UTF-8-kodiert (Byte {}).", invalid));
    const std::string_view body = without_boms(text);
    const std::optional<std::string> name = trimmed_name(cacher_name);
    GpxReadResult result;
    RootChildScan scan(body);
    const BatchesEnd read = read_in_batches(scan, name, [&](GpxReadResult&& part, const BatchProgress&) {
        append_records(result, std::move(part));
        return true;
    });
    if (read != BatchesEnd::Complete) {
        result = {};
        result = read_as_one_tree(text.data(), text.size(), text.size() - body.size(), name);
    }
    apply_correction_markers(result);
    return result;
}

GpxStreamEnd stream_gpx_file(const std::filesystem::path& path, const std::optional<std::string>& cacher_name,
                             const GpxCacheBatchTaker& take, const std::vector<GpxWaypoint>* known_waypoints) {
    const std::optional<std::string> name = trimmed_name(cacher_name);
    GpxStreamEnd end;
    StreamedMarkers markers(known_waypoints);
    bool late_marker = false;
    const BatchesEnd read = read_file_in_batches(path, name, [&](GpxReadResult&& part, std::size_t estimate) {
        end.cache_estimate = estimate;
        // After a late marker the rest is read for its waypoints alone.
        if (!late_marker && !markers.apply(part)) late_marker = true;
        std::move(part.waypoints.begin(), part.waypoints.end(), std::back_inserter(end.waypoints));
        end.skipped += part.skipped;
        if (late_marker) return true;
        end.caches += part.caches.size();
        return part.caches.empty() || take(std::move(part.caches), estimate);
    });
    end.complete = read == BatchesEnd::Complete && !late_marker;
    end.read_again_with_waypoints = read == BatchesEnd::Complete && late_marker;
    return end;
}

}  // namespace sorvane::gpx
