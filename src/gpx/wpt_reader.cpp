/*
 * Turns one wpt element into a cache, an additional waypoint or a skip. A scan of the element
 * comes first, then its plain values are read, and the two together choose the reader: a cache
 * element wins, then a parent code, then a waypoint type or address, and what is left with a name
 * becomes a cache without cache data. Values stay optional until a record is filled, so that
 * missing ones can fall back along a chain. The readers move texts out of the scan, so one scan
 * serves one record.
 */
#include "gpx/wpt_reader.h"

#include "gpx/gc_code.h"
#include "gpx/gpx_dates.h"
#include "gpx/log_id.h"
#include "util/ascii_text.h"
#include "util/number_text.h"
#include "util/unicode_text.h"
#include "gpx/wpt_rules.h"
#include "gpx/xml_lookup.h"

#include <fmt/format.h>

#include <type_traits>
#include <unordered_map>

namespace sorvane::gpx {
namespace {

// The values of the wpt element itself.
struct WptValues {
    double lat = 0;
    double lon = 0;
    std::optional<std::string> name, desc, urlname, sym, type, time, cmt, address;
    std::optional<double> elevation;
};

std::optional<double> real_attribute(pugi::xml_node element, std::string_view name) {
    const auto value = attribute_value(element, name);
    return value ? parse_real(*value) : std::nullopt;
}

std::optional<double> real_child(const ChildElements& children, std::string_view name) {
    const std::optional<std::string> text = children.text(name);
    return text ? parse_real(*text) : std::nullopt;
}

// url, or the href of the first link element.
std::optional<std::string> wpt_address(const ChildElements& wpt) {
    if (std::optional<std::string> url = wpt.text("url")) return url;
    const pugi::xml_node link = wpt.first("link");
    return link ? trimmed_attribute(link, "href") : std::nullopt;
}

std::optional<WptValues> read_wpt_values(pugi::xml_node wpt) {
    const std::optional<double> lat = real_attribute(wpt, "lat");
    const std::optional<double> lon = real_attribute(wpt, "lon");
    // Both coordinates are required; one that is missing or not a finite number makes
    // parse_scanned_waypoint skip the wpt.
    if (!lat || !lon) return std::nullopt;
    const ChildElements children(wpt);
    WptValues values;
    values.lat = *lat;
    values.lon = *lon;
    values.name = children.text("name");
    values.desc = children.text("desc");
    values.urlname = children.text("urlname");
    values.sym = children.text("sym");
    values.type = children.text("type");
    values.time = children.text("time");
    values.cmt = children.text("cmt");
    values.address = wpt_address(children);
    const std::optional<double> elevation = real_child(children, "ele");
    // An elevation outside -500 to 9000 is dropped alone; the rest of the wpt is kept.
    if (elevation && *elevation >= -500 && *elevation <= 9000) values.elevation = elevation;
    return values;
}

// The first present value (moved out of an rvalue, else copied); a text
// literal ends the chain as the fallback. Empty when nothing is present.
template <typename First, typename... Rest>
std::string first_of(First&& first, Rest&&... rest) {
    // A std::string converts as well, so cache.gc_code ends the chain for a cache name; an
    // optional does not convert and is tested for a value. Arguments after a literal or string
    // would never be looked at.
    if constexpr (std::is_convertible_v<First, std::string_view>) {
        return std::string(first);
    } else {
        if (first) return *std::forward<First>(first);
        if constexpr (sizeof...(rest) == 0)
            return {};
        else
            return first_of(std::forward<Rest>(rest)...);
    }
}

// Fields a cache takes from the wpt and its extensions, whatever kind of cache it is.
void fill_common_cache_fields(GpxCache& cache, const WptValues& wpt, WptScan& scan) {
    cache.lat = wpt.lat;
    cache.lon = wpt.lon;
    cache.elevation = wpt.elevation;
    cache.url = wpt.address;
    cache.gpx_desc = wpt.desc;
    cache.sym = wpt.sym;
    // Keeps the date of an ISO time: "2024-05-01T08:00:00Z" gives "2024-05-01".
    if (wpt.time) cache.placed_date = std::string(first_characters(*wpt.time, 10));
    cache.favorite_points = scan.favorite_points.value;
    cache.has_corrected_coords = scan.gsak.corrected;
    cache.orig_lat = scan.gsak.orig_lat;
    cache.orig_lon = scan.gsak.orig_lon;
    cache.personal_note = std::move(scan.gc_note.value);
}

std::vector<GpxAttribute> read_attributes(const ChildElements& cache_element) {
    std::vector<GpxAttribute> attributes;
    const pugi::xml_node list = cache_element.first("attributes");
    for (pugi::xml_node entry = list.first_child(); entry; entry = entry.next_sibling()) {
        if (entry.type() != pugi::node_element || local_name(entry) != "attribute") continue;
        const auto id_text = attribute_value(entry, "id");
        const std::optional<std::int64_t> id = id_text ? parse_integer(*id_text) : std::nullopt;
        // An entry without a whole-number id is left out; the other entries are still read.
        if (!id) continue;
        const auto inc = attribute_value(entry, "inc");
        // Without inc the attribute counts as applying; just "0" and "false" negate it, and the
        // record stores the opposite of negated.
        const bool negated = inc && (trim_white_space(*inc) == "0" || equals_ignoring_ascii_case(*inc, "false"));
        std::optional<std::string> name = element_text(entry);
        attributes.push_back({*id, !negated, name ? std::move(*name) : fmt::format("Attribute #{}", *id)});
    }
    return attributes;
}

// Leaves log_id to read_logs, which needs the other fields filled to derive one. Type and finder
// have fallback texts, a missing date or text becomes empty, and these values enter the derived id
// too.
GpxLog read_log(pugi::xml_node log_element, const std::string& gc_code) {
    const ChildElements children(log_element);
    GpxLog log;
    log.gc_code = gc_code;
    log.log_date = first_of(children.text("date"));
    log.log_type = first_of(children.text("type"), "Write note");
    log.finder = first_of(children.text("finder"), "Unknown");
    log.finder_id = trimmed_attribute(children.first("finder"), "id");
    log.text = first_of(children.text("text"));
    log.encoded = is_true_text(attribute_value(children.first("text"), "encoded"));
    const pugi::xml_node position = children.first("log_wpt");
    log.log_lat = real_attribute(position, "lat");
    log.log_lon = real_attribute(position, "lon");
    return log;
}

std::vector<GpxLog> read_logs(const ChildElements& cache_element, const std::string& gc_code) {
    std::vector<GpxLog> logs;
    std::unordered_map<std::string, int> derived_ids;  // identical logs without ids: _2, _3, ...
    const pugi::xml_node list = cache_element.first("logs");
    for (pugi::xml_node entry = list.first_child(); entry; entry = entry.next_sibling()) {
        if (entry.type() != pugi::node_element || local_name(entry) != "log") continue;
        GpxLog log = read_log(entry, gc_code);
        if (std::optional<std::string> id = trimmed_attribute(entry, "id")) {
            log.log_id = std::move(*id);
        } else {
            std::string derived = content_log_id(log);
            const int occurrence = ++derived_ids[derived];
            // The count grows with each log of equal hashed content, so the first keeps the plain
            // id and the third ends in "_3"; logs that bring their own id are not counted. One map
            // per cache is enough, because the id begins with the cache code.
            log.log_id = occurrence == 1 ? std::move(derived) : fmt::format("{}_{}", derived, occurrence);
        }
        logs.push_back(std::move(log));
    }
    return logs;
}

// The code of a cache element whose wpt has no name: from the cache's numeric id.
std::optional<std::string> code_from_cache_id(const std::optional<std::string>& cache_id) {
    const std::optional<std::int64_t> id = cache_id ? parse_integer(*cache_id) : std::nullopt;
    return id ? gc_code_from_id(*id) : std::nullopt;
}

// Settles gc_code first, because the name falls back to it and each log carries it and hashes it.
// The logs must be read before the found state is resolved from them.
WptVerdict read_full_cache(const WptValues& wpt, WptScan& scan, const std::optional<std::string>& cacher_name) {
    const ChildElements c(scan.cache);
    GpxCache cache;
    cache.cache_id = trimmed_attribute(scan.cache, "id");
    if (wpt.name) {
        cache.gc_code = ascii_uppercase(*wpt.name);
    } else if (std::optional<std::string> code = code_from_cache_id(cache.cache_id)) {
        cache.gc_code = std::move(*code);
    } else {
        return SkippedWpt{};
    }
    const auto available = attribute_value(scan.cache, "available");
    // The defaults are the open cache: available unless the text is "false", archived just when it
    // is "true", so a missing or odd value changes neither.
    cache.available = !(available && equals_ignoring_ascii_case(*available, "false"));
    const auto archived = attribute_value(scan.cache, "archived");
    cache.archived = archived && equals_ignoring_ascii_case(*archived, "true");

    cache.name = first_of(c.text("name"), wpt.urlname, wpt.desc, cache.gc_code);
    // The cache element's own type is taken as it stands; only the wpt type goes through the
    // prefix stripping.
    if (std::optional<std::string> type = c.text("type"))
        cache.cache_type = std::move(*type);
    else
        cache.cache_type = wpt.type ? strip_gpx_type_prefix(*wpt.type) : "Unknown";
    cache.container = first_of(c.text("container"), "Not chosen");
    cache.difficulty = real_child(c, "difficulty");
    cache.terrain = real_child(c, "terrain");
    cache.placed_by = c.text("placed_by");
    cache.owner = c.text("owner");
    // Just the name falls back; owner_id comes from the owner element alone.
    if (!cache.owner) cache.owner = cache.placed_by;
    cache.owner_id = trimmed_attribute(c.first("owner"), "id");
    cache.country = c.text("country");
    cache.state = c.text("state");
    cache.short_description = c.text("short_description");
    cache.short_description_html = is_true_text(attribute_value(c.first("short_description"), "html"));
    cache.long_description = c.text("long_description");
    cache.long_description_html = is_true_text(attribute_value(c.first("long_description"), "html"));
    cache.encoded_hints = c.text("encoded_hints");
    fill_common_cache_fields(cache, wpt, scan);

    cache.attributes = read_attributes(c);
    cache.logs = read_logs(c, cache.gc_code);
    // With the user's name the found flag does not choose the own log, so the
    // log can be looked for first and then make the cache found.
    const bool found_flag = gpx_found_flag(wpt.sym, wpt.type);
    OwnFoundLog own = resolve_own_found_log(scan.found_date, found_flag, cache.logs, cacher_name);
    // Without cacher_name a log from the own-log search cannot make the cache found; the symbol
    // and type of the wpt decide alone.
    cache.found = found_flag || (cacher_name && own.from_own_log);
    cache.found_date = std::move(own.found_date);
    cache.found_log_id = own.found_log_id;
    return cache;
}

// The caller has checked that wpt.name is present. Without a parent code from the scan, the parent
// is worked out from the waypoint's own code.
WptVerdict read_waypoint(const WptValues& wpt, std::optional<std::string> parent_code) {
    GpxWaypoint waypoint;
    waypoint.code = *wpt.name;
    if (parent_code) {
        waypoint.parent_gc_code = std::move(*parent_code);
        waypoint.prefix = std::string(first_characters(waypoint.code, 2));
    } else if (character_count(waypoint.code) > 2) {
        const std::string_view prefix = first_characters(waypoint.code, 2);
        // "pk1abc" gives prefix "pk" and parent "GC1ABC": the prefix keeps its case, the parent is
        // upper-cased. prefix.size() counts bytes, so the cut is right for a prefix with
        // multi-byte characters as well.
        waypoint.parent_gc_code = "GC" + ascii_upper(std::string_view(waypoint.code).substr(prefix.size()));
        waypoint.prefix = std::string(prefix);
    } else {
        // Two characters or fewer leave nothing after a prefix, so the whole code stands for the
        // parent, without "GC" in front.
        waypoint.parent_gc_code = ascii_upper(waypoint.code);
    }
    waypoint.name = first_of(wpt.desc, wpt.urlname, wpt.name);
    if (wpt.type)
        waypoint.waypoint_type = strip_waypoint_type_prefix(*wpt.type);
    else
        waypoint.waypoint_type = first_of(wpt.sym, "Waypoint");
    waypoint.comment = wpt.cmt;
    waypoint.url = wpt.address;
    waypoint.lat = wpt.lat;
    waypoint.lon = wpt.lon;
    return waypoint;
}

// A named wpt with nothing that makes it a cache or an additional waypoint.
WptVerdict read_bare_waypoint_cache(const WptValues& wpt, WptScan& scan) {
    GpxCache cache;
    // Marks the record so that the caches upsert can tell it from a full cache.
    cache.has_cache_data = false;
    cache.gc_code = ascii_uppercase(*wpt.name);
    cache.name = first_of(wpt.urlname, wpt.desc, wpt.name);
    if (wpt.type)
        cache.cache_type = strip_gpx_type_prefix(*wpt.type);
    else
        cache.cache_type = first_of(wpt.sym, "Waypoint");
    cache.container = "Unknown";
    fill_common_cache_fields(cache, wpt, scan);
    cache.found = gpx_found_flag(wpt.sym, wpt.type);
    // cache.logs is empty here and no user name is passed, so the scan's found date and the flag
    // are all there is to go by.
    OwnFoundLog own = resolve_own_found_log(scan.found_date, cache.found, cache.logs, std::nullopt);
    cache.found_date = std::move(own.found_date);
    cache.found_log_id = own.found_log_id;
    return cache;
}

bool is_waypoint_by_type_or_address(const WptValues& wpt) {
    if (wpt.type && starts_with_ignoring_ascii_case(*wpt.type, "waypoint|")) return true;
    // Lower-cased first, so "WPT.aspx" matches too, anywhere in the address.
    return wpt.address && ascii_lower(*wpt.address).find("wpt.aspx") != std::string::npos;
}

}  // namespace

WptVerdict parse_gpx_waypoint(pugi::xml_node wpt, const std::optional<std::string>& cacher_name) {
    WptScan scan = scan_wpt(wpt);
    return parse_scanned_waypoint(wpt, scan, cacher_name);
}

WptVerdict parse_scanned_waypoint(pugi::xml_node wpt, WptScan& scan, const std::optional<std::string>& cacher_name) {
    const std::optional<WptValues> values = read_wpt_values(wpt);
    if (!values) return SkippedWpt{};
    // Tested before the name, because a cache element can supply the code from its numeric id; the
    // other readers dereference the name and need it.
    if (scan.cache) return read_full_cache(*values, scan, cacher_name);
    if (!values->name) return SkippedWpt{};
    if (scan.parent.code) return read_waypoint(*values, std::move(scan.parent.code));
    if (is_waypoint_by_type_or_address(*values)) return read_waypoint(*values, std::nullopt);
    return read_bare_waypoint_cache(*values, scan);
}

}  // namespace sorvane::gpx
