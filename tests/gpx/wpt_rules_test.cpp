/*
 * Checks the rules for reading a wpt element, first the ones that work on plain strings and then
 * the readers that search its subtree. The subtree test parses one document with a wpt inside a
 * wpt and asks for values of both, so a value taken from the wrong level shows. scan_wpt then has
 * to agree with the single readers on the same outer element.
 */
#include "gpx/gpx_dates.h"
#include "gpx/wpt_rules.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace sorvane::gpx {
namespace {

TEST(TypePrefixes, GeocacheAndWaypointPrefixesCaseSensitive) {
    // Both functions trim and both drop "Waypoint|" with the blank after it, but only the GPX one
    // drops "Geocache|". A prefix in other letter case stays.
    const struct {
        const char* type;
        const char* gpx;
        const char* waypoint;
    } cases[] = {
        {" Geocache|Traditional Cache ", "Traditional Cache", "Geocache|Traditional Cache"},
        {"Waypoint| Parking Area", "Parking Area", "Parking Area"},
        {"WAYPOINT|Parking Area", "WAYPOINT|Parking Area", "WAYPOINT|Parking Area"},
        {"Geocache|", "", "Geocache|"},
        {"Multi-cache", "Multi-cache", "Multi-cache"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strip_gpx_type_prefix(c.type), c.gpx) << c.type;
        EXPECT_EQ(strip_waypoint_type_prefix(c.type), c.waypoint) << c.type;
    }
}

TEST(SmallRules, FoundFlagTrueTextAndUpperCase) {
    // Either argument alone sets the flag, and letter case doesn't matter in the first; a leading
    // blank there is enough to miss.
    EXPECT_TRUE(gpx_found_flag(std::string("GEOCACHE found"), std::nullopt));
    EXPECT_TRUE(gpx_found_flag(std::nullopt, std::string("Geocache|Found")));
    EXPECT_FALSE(gpx_found_flag(std::string(" Geocache Found"), std::string("Geocache|Traditional")));
    EXPECT_TRUE(is_true_text("TRUE"));
    EXPECT_FALSE(is_true_text(" true"));
    EXPECT_FALSE(is_true_text(std::nullopt));
    // Only ASCII letters change, so the bytes of ä pass through.
    EXPECT_EQ(ascii_uppercase(" gc1äbc "), "GC1äBC");
}

// The readers that look anywhere below a wpt, each on its own.
TEST(SubtreeReaders, LookBelowTheWptButNotIntoANestedWpt) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(
        <wpt lat="1" lon="2"><name>GC1</name>
          <extensions><x:ext xmlns:x="urn:x"><x:FavPoints>4</x:FavPoints><x:GCNOTE> note </x:GCNOTE>
            <x:LonBeforeCorrect>9.5</x:LonBeforeCorrect><x:UserFound>2020-02-03</x:UserFound></x:ext></extensions>
          <wpt lat="3" lon="4"><name>GC2</name><FavPoints>8</FavPoints><LatBeforeCorrect>7</LatBeforeCorrect></wpt>
        </wpt>)"));
    // Nodes are handles into document, which has to outlive them.
    const pugi::xml_node outer = document.first_child();
    const pugi::xml_node inner = outer.child("wpt");
    EXPECT_EQ(read_favorite_points(outer), 4);
    EXPECT_EQ(read_favorite_points(inner), 8);
    EXPECT_EQ(read_gc_note(outer), "note");
    EXPECT_EQ(read_gc_note(inner), std::nullopt);
    const GsakCorrection outer_gsak = read_gsak_wpt_extension(outer);
    // One original coordinate is enough for corrected: the outer wpt has only the longitude.
    EXPECT_TRUE(outer_gsak.corrected);
    EXPECT_EQ(outer_gsak.orig_lat, std::nullopt);  // the 7 belongs to the nested wpt
    EXPECT_EQ(outer_gsak.orig_lon, 9.5);
    EXPECT_EQ(read_gsak_wpt_extension(inner).orig_lat, 7.0);
    // No logs are passed, so the date comes from UserFound. The inner wpt has none and must not
    // take that of the wpt around it.
    EXPECT_EQ(find_own_found_log(outer, true, {}, std::nullopt).found_date, "2020-02-03");
    EXPECT_EQ(find_own_found_log(inner, true, {}, std::nullopt).found_date, std::nullopt);
    const WptScan scan = scan_wpt(outer);
    EXPECT_EQ(scan.nested_wpts.size(), 1u);
    EXPECT_EQ(scan.favorite_points.value, 4);
    EXPECT_EQ(scan.found_date, "2020-02-03");
}

}  // namespace
}  // namespace sorvane::gpx
