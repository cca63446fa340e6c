/*
 * Pulls single values out of a wpt element and normalises short type and flag texts. Each visit
 * method is fed elements one by one in document order and keeps its findings in its own struct, so
 * a result is final only when the walk has ended. scan_wpt feeds all four rules during one walk,
 * while run_alone walks for a single rule; both use the same visit code and therefore agree.
 * Favourite points, note and parent code settle on the first matching element, whereas the GSAK
 * rule keeps listening to the end.
 */
#include "gpx/wpt_rules.h"

#include "gpx/gpx_dates.h"
#include "util/ascii_text.h"
#include "util/number_text.h"
#include "util/unicode_text.h"
#include "gpx/xml_lookup.h"

namespace sorvane::gpx {
namespace {

std::string strip_prefixes(std::string_view type, std::initializer_list<std::string_view> prefixes) {
    const std::string_view trimmed = trim_white_space(type);
    // At most one prefix goes, the first in the list that matches, and the rest is trimmed again:
    // "Geocache| Multi" gives "Multi", but "Geocache|Waypoint|X" gives "Waypoint|X".
    for (const std::string_view prefix : prefixes)
        if (trimmed.substr(0, prefix.size()) == prefix) return std::string(trim_white_space(trimmed.substr(prefix.size())));
    return std::string(trimmed);
}

template <typename Rule>
Rule run_alone(pugi::xml_node wpt) {
    Rule rule;
    for_each_element_of_wpt(wpt, [&](pugi::xml_node element, std::string_view name) { rule.visit(element, name); });
    return rule;
}

}  // namespace

std::string strip_gpx_type_prefix(std::string_view type) { return strip_prefixes(type, {"Geocache|", "Waypoint|"}); }

std::string strip_waypoint_type_prefix(std::string_view type) { return strip_prefixes(type, {"Waypoint|"}); }

bool gpx_found_flag(const std::optional<std::string>& sym, const std::optional<std::string>& type) {
    if (sym && equals_ignoring_ascii_case(*sym, "geocache found")) return true;
    return type && ascii_lower(*type).find("found") != std::string::npos;
}

bool is_true_text(std::optional<std::string_view> value) { return value && equals_ignoring_ascii_case(*value, "true"); }

std::string ascii_uppercase(std::string_view text) { return ascii_upper(trim_white_space(text)); }

void GsakCorrection::visit(pugi::xml_node element, std::string_view name) {
    if (equals_ignoring_ascii_case(name, "corrected") || equals_ignoring_ascii_case(name, "iscorrected") || equals_ignoring_ascii_case(name, "userdefined") ||
        equals_ignoring_ascii_case(name, "has_corrected_coords")) {
        const std::optional<std::string> text = element_text(element);
        // Other texts leave the flag alone instead of clearing it, so a later "false" does not
        // undo an earlier "true" or a coordinate already read.
        if (text && (equals_ignoring_ascii_case(*text, "true") || *text == "1")) corrected = true;
        return;
    }
    const bool is_lat = equals_ignoring_ascii_case(name, "LatBeforeCorrect");
    if (!is_lat && !equals_ignoring_ascii_case(name, "LonBeforeCorrect")) return;
    const std::optional<std::string> text = element_text(element);
    const std::optional<double> value = text ? parse_real(*text) : std::nullopt;
    // An unreadable number neither sets the flag nor erases a coordinate from an earlier element;
    // a readable one replaces it.
    if (!value) return;
    (is_lat ? orig_lat : orig_lon) = value;
    corrected = true;
}

void FavoritePointsRule::visit(pugi::xml_node element, std::string_view name) {
    if (seen) return;
    if (!equals_ignoring_ascii_case(name, "favpoints") && !equals_ignoring_ascii_case(name, "favorite_points")) return;
    // Set before the number is parsed, so a first element that is empty, unreadable or negative
    // still ends the search and value stays absent.
    seen = true;
    const std::optional<std::string> text = element_text(element);
    const std::optional<std::int64_t> number = text ? parse_integer(*text) : std::nullopt;
    if (number && *number >= 0) value = number;
}

void GcNoteRule::visit(pugi::xml_node element, std::string_view name) {
    if (seen || !equals_ignoring_ascii_case(name, "gcnote")) return;
    seen = true;
    value = element_text(element);
}

void ParentCodeRule::visit(pugi::xml_node element, std::string_view name) {
    if (seen || !equals_ignoring_ascii_case(name, "parent")) return;
    seen = true;
    std::string text(first_child_text(element));
    repair_utf8(text);
    std::string upper = ascii_uppercase(text);
    // Blank text leaves code absent rather than empty, and since seen is already set, later parent
    // elements are ignored.
    if (!upper.empty()) code = std::move(upper);
}

GsakCorrection read_gsak_wpt_extension(pugi::xml_node wpt) { return run_alone<GsakCorrection>(wpt); }

std::optional<std::int64_t> read_favorite_points(pugi::xml_node wpt) { return run_alone<FavoritePointsRule>(wpt).value; }

std::optional<std::string> read_gc_note(pugi::xml_node wpt) { return run_alone<GcNoteRule>(wpt).value; }

WptScan scan_wpt(pugi::xml_node wpt) {
    WptScan scan;
    for_each_element_of_wpt(wpt, [&](pugi::xml_node element, std::string_view name) {
        if (!scan.cache && name == "cache") scan.cache = element;
        if (name == "wpt" && element != wpt) scan.nested_wpts.push_back(element);
        scan.parent.visit(element, name);
        scan.favorite_points.visit(element, name);
        scan.gc_note.visit(element, name);
        scan.gsak.visit(element, name);
        // Unlike the rules with a seen flag, this tries later elements until one gives a value.
        if (!scan.found_date) scan.found_date = found_date_element_value(element, name);
    });
    return scan;
}

}  // namespace sorvane::gpx
