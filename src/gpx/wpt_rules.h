#pragma once
// The small rules of reading one GPX wpt element: type prefixes, the found
// flag, boolean texts, and the values other tools hide anywhere below the wpt
// (GSAK corrected coordinates, favourite points, personal notes, parent codes).
//
// Each subtree rule is a collector that looks at one element (and its local
// name) at a time, so the parser can run them all in one walk over the wpt
// (WptScan); the read_* functions run one of them alone.
#include "db/caches/imported_records.h"
#include "gpx/xml_lookup.h"

#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::gpx {

// Trimmed; without a leading "Geocache|" or "Waypoint|" (case-sensitive). May be empty.
std::string strip_gpx_type_prefix(std::string_view type);
// Trimmed; without a leading "Waypoint|" (case-sensitive). May be empty.
std::string strip_waypoint_type_prefix(std::string_view type);
// sym is "Geocache Found" (ASCII case ignored) or the lower-cased type contains "found".
bool gpx_found_flag(const std::optional<std::string>& sym, const std::optional<std::string>& type);
// The value is "true", ASCII case ignored, untrimmed.
bool is_true_text(std::optional<std::string_view> value);
// Trimmed, ASCII letters upper-cased.
std::string ascii_uppercase(std::string_view text);


struct GsakCorrection {
    bool corrected = false;
    std::optional<double> orig_lat;
    std::optional<double> orig_lon;
    void visit(pugi::xml_node element, std::string_view local_name);
};

struct FavoritePointsRule {
    bool seen = false;  // only the first favpoints/favorite_points element counts
    std::optional<std::int64_t> value;
    void visit(pugi::xml_node element, std::string_view local_name);
};

struct GcNoteRule {
    bool seen = false;  // only the first gcnote element counts
    std::optional<std::string> value;
    void visit(pugi::xml_node element, std::string_view local_name);
};

// A "parent" element naming the cache of an additional waypoint.
struct ParentCodeRule {
    bool seen = false;  // only the first parent element counts
    std::optional<std::string> code;  // trimmed, upper-case, non-empty
    void visit(pugi::xml_node element, std::string_view local_name);
};

// Calls visit(element, local_name) for the wpt and every element below it in
// document order, except what lies inside a wpt nested in it: that one is
// read as a wpt of its own (and so nesting costs no repeated walks).
template <typename Visit>
void for_each_element_of_wpt(pugi::xml_node wpt, Visit&& visit) {
    for_each_element_in_subtree(wpt, [&](pugi::xml_node element, std::string_view name) {
        visit(element, name);
        return element == wpt || name != "wpt";
    });
}

GsakCorrection read_gsak_wpt_extension(pugi::xml_node wpt);
std::optional<std::int64_t> read_favorite_points(pugi::xml_node wpt);
std::optional<std::string> read_gc_note(pugi::xml_node wpt);

// Everything the parser takes from anywhere in a wpt's subtree, in one walk.
struct WptScan {
    pugi::xml_node cache;  // the first element named exactly "cache"
    ParentCodeRule parent;
    FavoritePointsRule favorite_points;
    GcNoteRule gc_note;
    GsakCorrection gsak;
    std::optional<std::string> found_date;  // the first found-date element that reads
    std::vector<pugi::xml_node> nested_wpts;  // wpt elements below, not inside another of them
};
WptScan scan_wpt(pugi::xml_node wpt);

}  // namespace sorvane::gpx
