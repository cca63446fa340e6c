// The reading rules of single wpt elements, each case as a small GPX text.
#include "gpx/gc_code.h"
#include "gpx/gpx_parser.h"
#include "gpx_test_support.h"
#include "record_text.h"

#include <gtest/gtest.h>

namespace sorvane::gpx {
namespace {

using test::parse_one_cache;
using test::parse_one_waypoint;
using test::parse_wpts;

// Builds one wpt at 1/2 with a cache element inside. The children of the wpt come before the cache
// element, which matters to tests where the first match wins. cache_attributes is joined directly
// to the tag name, so it must begin with a blank; passing "" gives a cache element without an id.
// The strings go in unescaped and have to be valid XML.
std::string cache_wpt(const std::string& wpt_children, const std::string& cache_children = "",
                      const std::string& cache_attributes = R"( id="1")") {
    return R"(<wpt lat="1" lon="2">)" + wpt_children + "<groundspeak:cache" + cache_attributes + ">" +
           cache_children + "</groundspeak:cache></wpt>";
}

TEST(WptCoordinates, UnreadableCoordinatesAreSkippedOutOfRangeOnesKept) {
    // The three skipped ones are GCA with a latitude that is no number, GCB without a latitude,
    // and the last, which has good coordinates but neither a name nor a cache id to make a code
    // from. GCC stays although 95 is beyond any latitude. In GCD the blanks and the leading plus
    // sign are accepted; std::from_chars takes neither, so a parser built on it must strip them
    // first.
    const GpxReadResult result = parse_wpts(R"(
        <wpt lat="abc" lon="2"><name>GCA</name></wpt>
        <wpt lon="2"><name>GCB</name></wpt>
        <wpt lat="95" lon="2"><name>GCC</name></wpt>
        <wpt lat=" 1.5 " lon="+2.5"><name>GCD</name></wpt>
        <wpt lat="1" lon="2"/>)");
    EXPECT_EQ(result.skipped, 3u);
    ASSERT_EQ(result.caches.size(), 2u);
    EXPECT_EQ(result.caches[0].lat, 95.0);
    EXPECT_EQ(result.caches[1].lat, 1.5);
    EXPECT_EQ(result.caches[1].lon, 2.5);
}

TEST(WptElevation, KeptOnlyFromMinus500To9000) {
    // Both limits belong to the range: -500 and 9000 are kept, -500.1 and 9000.5 are not. A value
    // outside is dropped, not clamped to the limit, and so is text that is no number. In either
    // case the cache itself is still read.
    const struct {
        const char* ele;
        std::optional<double> elevation;
    } cases[] = {{"9000.5", std::nullopt}, {"-500", -500.0}, {"9000", 9000.0}, {"-500.1", std::nullopt},
                 {"high", std::nullopt}};
    for (const auto& c : cases) {
        const GpxCache cache = parse_one_cache(cache_wpt(std::string("<name>GC1</name><ele>") + c.ele + "</ele>"));
        EXPECT_EQ(cache.elevation, c.elevation) << c.ele;
    }
}

TEST(CacheCode, UpperCaseSoThatCaseVariantsMergeAsOneCache) {
    const GpxCache cache = parse_one_cache(cache_wpt("<name> gc1abc </name>", R"(
        <groundspeak:logs><groundspeak:log id="5"><groundspeak:type>Write note</groundspeak:type></groundspeak:log></groundspeak:logs>)"));
    EXPECT_EQ(cache.gc_code, "GC1ABC");
    // With no other name in the wpt the code serves as the cache's name, in its trimmed and
    // upper-case form and not as written in the file.
    EXPECT_EQ(cache.name, "GC1ABC");
    ASSERT_EQ(cache.logs.size(), 1u);
    // The log has to carry the normalised code too, or it would no longer belong to its cache once
    // variants are merged.
    EXPECT_EQ(cache.logs[0].gc_code, "GC1ABC");
}

TEST(CacheCode, FromTheCacheIdByTheSiteEncodingWhenTheWptHasNoName) {
    // The id 1234 is 4D2 in hexadecimal (4 * 256 + 13 * 16 + 2), and small ids are coded that way,
    // giving GC4D2. The blanks around the id are dropped both for the code and for the stored
    // cache_id.
    const GpxCache cache = parse_one_cache(cache_wpt("", "", R"( id=" 1234 ")"));
    EXPECT_EQ(cache.gc_code, "GC4D2");
    EXPECT_EQ(gc_id_from_code(cache.gc_code), 1234);
    EXPECT_EQ(cache.cache_id, "1234");
    // A large id is compared with the result of gc_code_from_id and not with a literal, so this
    // line shows that the reader uses the same encoding. The GPX 1.1 fixture pairs this id with
    // GC1XCEW.
    EXPECT_EQ(parse_one_cache(cache_wpt("", "", R"( id="1358542")")).gc_code, gc_code_from_id(1358542));
}

TEST(CacheCode, WithoutNameAndWithoutUsableIdTheWptIsSkipped) {
    // In turn: no id attribute, an empty one, a blank one, one that is no number, and zero. None
    // may lead to a cache with a made-up or empty code; each wpt is counted once as skipped.
    for (const char* attributes : {"", R"( id="")", R"( id="  ")", R"( id="abc")", R"( id="0")"}) {
        const GpxReadResult result = parse_wpts(cache_wpt("", "", attributes));
        EXPECT_TRUE(result.caches.empty()) << attributes;
        EXPECT_EQ(result.skipped, 1u) << attributes;
    }
}

TEST(CacheFields, FallbacksWhenTheCacheElementSaysLittle) {
    // The cache element holds just placed_by, so the rest comes from the wpt: the name from desc,
    // the type from the part after the bar, and the placed date from the first ten characters of
    // time. The owner falls back to placed_by, but the owner id has nothing to fall back to and
    // stays absent.
    const GpxCache cache = parse_one_cache(
        cache_wpt("<name>GC1</name><desc>Desc</desc><type>Geocache|Virtual Cache</type><time>2001-02-03T04:05:06Z</time>",
                  "<groundspeak:placed_by>Placer</groundspeak:placed_by>", R"( id="9" available="false " archived="True")"));
    EXPECT_EQ(cache.name, "Desc");
    EXPECT_EQ(cache.cache_type, "Virtual Cache");
    EXPECT_EQ(cache.container, "Not chosen");
    EXPECT_EQ(cache.owner, "Placer");
    EXPECT_EQ(cache.owner_id, std::nullopt);
    EXPECT_EQ(cache.placed_date, "2001-02-03");
    // The flag is compared without trimming, so the trailing blank leaves available at its default
    // of true. Case does not matter, as "True" for archived shows.
    EXPECT_TRUE(cache.available);  // "false " is not "false"
    EXPECT_TRUE(cache.archived);
    EXPECT_TRUE(cache.has_cache_data);
    // A missing type gives "Unknown", but a type that ends in a bar gives the empty text after the
    // bar: the fallback is for an absent element, not for an empty part.
    EXPECT_EQ(parse_one_cache(cache_wpt("<name>GC1</name>")).cache_type, "Unknown");
    EXPECT_EQ(parse_one_cache(cache_wpt("<name>GC1</name><type>Geocache|</type>")).cache_type, "");
}

TEST(CacheFields, AddressFromUrlElseFromTheFirstLink) {
    EXPECT_EQ(parse_one_cache(cache_wpt(R"(<name>GC1</name><url>u</url><link href="l"/>)")).url, "u");
    EXPECT_EQ(parse_one_cache(cache_wpt(R"(<name>GC1</name><link href=" l "/>)")).url, "l");
    // Only the first link is asked. It has no href, so the address stays absent although the
    // second link has one.
    EXPECT_EQ(parse_one_cache(cache_wpt(R"(<name>GC1</name><link/><link href="l"/>)")).url, std::nullopt);
}

TEST(ElementText, JoinsTextCommentsAndFirstTextOfChildElements) {
    // The pieces join to " a", "b" from the comment, "c" from the i element, "d" from the CDATA
    // section, nothing from the empty e, and a closing blank. The x is missing because only the
    // first text directly inside a child element counts, not what lies deeper. Trimming comes last
    // and yields "abcd".
    const GpxCache cache = parse_one_cache(cache_wpt(
        "<name>GC1</name>", "<groundspeak:name> a<!--b--><i>c<b>x</b></i><![CDATA[d]]><e/> </groundspeak:name>"));
    EXPECT_EQ(cache.name, "abcd");
}

TEST(Attributes, IdsIncAndNames) {
    // An inc of "False" or " 0 " negates the attribute, but " false" with a leading blank does
    // not: the word is compared untrimmed, while the number may have blanks around it. Without inc
    // the attribute counts as positive. Entries without an id, or with one that is empty or no
    // number, are dropped, and so are elements of another name.
    const GpxCache cache = parse_one_cache(cache_wpt("<name>GC1</name>", R"(<groundspeak:attributes>
        <groundspeak:attribute id="1" inc="False">Dogs</groundspeak:attribute>
        <groundspeak:attribute id="2" inc=" 0 ">Bikes</groundspeak:attribute>
        <groundspeak:attribute id="3" inc=" false">Boats</groundspeak:attribute>
        <groundspeak:attribute id="24"/>
        <groundspeak:attribute id=" 5 ">Kids</groundspeak:attribute>
        <groundspeak:attribute inc="1">No id</groundspeak:attribute>
        <groundspeak:attribute id="">Empty id</groundspeak:attribute>
        <groundspeak:attribute id="x7">Bad id</groundspeak:attribute>
        <groundspeak:other id="8">Other element</groundspeak:other>
        </groundspeak:attributes>)"));
    // Joining the records into one text checks their number, order and content in a single
    // comparison. The "--" line between them is added here and is not part of record_text.
    std::string names;
    for (const GpxAttribute& a : cache.attributes) names += record_text(a) + "--\n";
    EXPECT_EQ(names,
              "attribute_id: 1\ninc: 0\nname: \"Dogs\"\n--\n"
              "attribute_id: 2\ninc: 0\nname: \"Bikes\"\n--\n"
              "attribute_id: 3\ninc: 1\nname: \"Boats\"\n--\n"
              "attribute_id: 24\ninc: 1\nname: \"Attribute #24\"\n--\n"
              "attribute_id: 5\ninc: 1\nname: \"Kids\"\n--\n");
}

// A null argument leaves out the element, or the id attribute, altogether, which is different from
// an empty string: that would write an empty element. Texts are inserted unescaped.
std::string log_xml(const char* date, const char* type, const char* finder, const char* text, const char* id = nullptr) {
    std::string xml = id ? std::string("<groundspeak:log id=\"") + id + "\">" : std::string("<groundspeak:log>");
    if (date) xml += std::string("<groundspeak:date>") + date + "</groundspeak:date>";
    if (type) xml += std::string("<groundspeak:type>") + type + "</groundspeak:type>";
    if (finder) xml += std::string("<groundspeak:finder>") + finder + "</groundspeak:finder>";
    if (text) xml += std::string("<groundspeak:text>") + text + "</groundspeak:text>";
    return xml + "</groundspeak:log>";
}

// Puts the logs in the given order into a single cache GC1 and returns what the reader made of
// them, so expected ids below start with that code.
std::vector<GpxLog> logs_of(const std::vector<std::string>& logs) {
    std::string joined;
    for (const std::string& log : logs) joined += log;
    return parse_one_cache(cache_wpt("<name>GC1</name>", "<groundspeak:logs>" + joined + "</groundspeak:logs>")).logs;
}

TEST(Logs, DefaultsForMissingParts) {
    // The first log has unusual but readable parts: blanks around ids, "TRUE" in capitals, and a
    // position whose longitude is no number. The latitude is kept even so, as the two are read
    // separately. The second has nothing but an id and shows the defaults: type "Write note",
    // finder "Unknown", an empty date and text, and absent optional fields.
    const std::vector<GpxLog> logs = logs_of({R"(<groundspeak:log id=" 77 "><groundspeak:finder id=" 9 ">F</groundspeak:finder>
        <groundspeak:text encoded="TRUE">t</groundspeak:text><groundspeak:log_wpt lat="1.25" lon="x"/></groundspeak:log>)",
                                              log_xml(nullptr, nullptr, nullptr, nullptr, "78")});
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(record_text(logs[0]),
              "log_id: \"77\"\ngc_code: \"GC1\"\nlog_date: \"\"\nlog_type: \"Write note\"\nfinder: \"F\"\n"
              "finder_id: \"9\"\ntext: \"t\"\nencoded: 1\nlog_lat: 1.25\nlog_lon: (absent)\n");
    EXPECT_EQ(record_text(logs[1]),
              "log_id: \"78\"\ngc_code: \"GC1\"\nlog_date: \"\"\nlog_type: \"Write note\"\nfinder: \"Unknown\"\n"
              "finder_id: (absent)\ntext: \"\"\nencoded: 0\nlog_lat: (absent)\nlog_lon: (absent)\n");
}

TEST(Logs, IdsWithoutAnIdAttributeComeFromTheContentNotThePosition) {
    // Logs a and c share date, type and text and differ only in the finder, so the finder must be
    // part of what the id is made from. Log b has no date and must get a stable id as well.
    const std::string a = log_xml("2020-01-01", "Found it", "Anna", "TFTC");
    const std::string b = log_xml(nullptr, "Write note", "Ben", "Note");
    const std::string c = log_xml("2020-01-01", "Found it", "Carl", "TFTC");
    const std::string fresh = log_xml("2021-05-05", "Found it", "Dora", "New");

    const std::vector<GpxLog> first = logs_of({a, b, c});
    const std::vector<GpxLog> later = logs_of({fresh, a, b, c});  // the newest log comes first
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(later.size(), 4u);
    // The new log pushes the others back by one, so the old log i now stands at i + 1. If ids came
    // from the position, a would change its id from one reading to the next and be stored twice.
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(later[i + 1].log_id, first[i].log_id) << i;
    EXPECT_NE(first[0].log_id, first[2].log_id);  // same date, other finder
    // rfind with start 0 can match only at the very beginning, so this is a test for the prefix.
    EXPECT_EQ(first[0].log_id.rfind("GC1_", 0), 0u);
    EXPECT_NE(later[0].log_id, first[0].log_id);
}

TEST(Logs, IdenticalLogsWithoutIdsStayApart) {
    const std::string same = log_xml("2020-01-01", "Write note", "Anna", "Hi");
    const std::vector<GpxLog> logs = logs_of({same, same});
    ASSERT_EQ(logs.size(), 2u);
    // Equal content gives an equal id, so the second log gets a counter appended. Without it the
    // two would share one id and one of them could replace the other.
    EXPECT_EQ(logs[1].log_id, logs[0].log_id + "_2");
}

TEST(Logs, ContentIdsBelongToTheCache) {
    // The same log text goes into both caches, so only the cache code can make the ids differ. Ids
    // of this kind would otherwise clash when a text such as "TFTC" is logged at several caches on
    // one day.
    const std::string log = "<groundspeak:logs>" + log_xml("2020-01-01", "Found it", "Anna", "TFTC") + "</groundspeak:logs>";
    const GpxReadResult result = parse_wpts(cache_wpt("<name>GC1</name>", log) + cache_wpt("<name>GC2</name>", log));
    ASSERT_EQ(result.caches.size(), 2u);
    EXPECT_NE(result.caches[0].logs.at(0).log_id, result.caches[1].logs.at(0).log_id);
}

TEST(FoundState, OwnFoundLogOfTheCacherMakesTheCacheFound) {
    const std::string wpt = cache_wpt("<name>GC1</name><sym>Geocache</sym>",
                                      "<groundspeak:logs>" +
                                          log_xml("2020-06-01T18:00:00Z", "Found it", "Other", "x", "1") +
                                          log_xml("2020-06-02T18:00:00Z", "Found it", "Me Myself", "y", "2") +
                                          "</groundspeak:logs>");
    // Both logs are found logs, but the date and id must come from the second, whose finder
    // matches after trimming and ignoring case. 18:00 UTC becomes 11:00 at -07:00.
    const GpxCache with_name = parse_one_cache(wpt, std::string("  me myself "));
    EXPECT_TRUE(with_name.found);
    EXPECT_EQ(with_name.found_date, "2020-06-02T11:00:00-07:00");
    EXPECT_EQ(with_name.found_log_id, 2);

    // Without a name the same logs prove nothing about the user: they are found logs of other
    // people as far as the reader can tell, and the symbol says only "Geocache".
    const GpxCache without_name = parse_one_cache(wpt);
    EXPECT_FALSE(without_name.found);
    EXPECT_EQ(without_name.found_date, std::nullopt);
    EXPECT_EQ(parse_one_cache(wpt, std::string("   ")).found, false);  // a blank name counts as none
}

TEST(FoundState, FoundFlagFromSymOrType) {
    // Either source is enough. The symbol is compared without regard to case, and in the type
    // "Found" is one of the parts between the bars.
    const struct {
        const char* children;
        bool found;
    } cases[] = {{"<sym>geocache FOUND</sym>", true}, {"<type>Geocache|Traditional Cache|Found</type>", true},
                 {"<sym>Geocache</sym>", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(parse_one_cache(cache_wpt(std::string("<name>GC1</name>") + c.children)).found, c.found) << c.children;
}

TEST(FoundState, FoundDateElementAnywhereInTheWpt) {
    // The first found-date element holds no date and is passed over, so the search goes on to the
    // next one, unlike the search for favourite points or a personal note. The namespace plays no
    // part. With no logs there is no log id to give.
    const GpxCache cache = parse_one_cache(cache_wpt(
        "<name>GC1</name><sym>Geocache Found</sym><extensions><x:found_date xmlns:x=\"urn:x\">never</x:found_date>"
        "<gsak:UserFound>2020-02-03</gsak:UserFound></extensions>"));
    EXPECT_EQ(cache.found_date, "2020-02-03");
    EXPECT_EQ(cache.found_log_id, std::nullopt);
}

TEST(Extensions, FavouritePointsFirstElementOnly) {
    // The first element decides even when its value is unusable: -3 gives no points, and the 5
    // after it is not tried. Its name matches in any case. A 0 is a real value and must not be
    // confused with absent.
    const struct {
        const char* children;
        std::optional<std::int64_t> points;
    } cases[] = {
        {"<groundspeak:favorite_points>-3</groundspeak:favorite_points><gsak:FavPoints>5</gsak:FavPoints>", std::nullopt},
        {"<gsak:FAVPOINTS> 5 </gsak:FAVPOINTS><groundspeak:favorite_points>9</groundspeak:favorite_points>", 5},
        {"<gsak:FavPoints>0</gsak:FavPoints>", 0},
        {"<gsak:FavPoints>many</gsak:FavPoints>", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_one_cache(cache_wpt(std::string("<name>GC1</name>") + c.children)).favorite_points, c.points)
            << c.children;
}

TEST(Extensions, GsakCorrectedCoordinates) {
    // One readable original coordinate is enough to set the flag, and the other then stays absent;
    // an unreadable one alone does not set it. The flag elements accept "1" and "TRUE" but not
    // "no". The last case shows that LatBeforeCorrect is matched with exact case, unlike the
    // favourite points: the lower-case element is ignored and 2 is taken.
    const struct {
        const char* children;
        bool corrected;
        std::optional<double> lat, lon;
    } cases[] = {
        {"<gsak:LatBeforeCorrect>48.5</gsak:LatBeforeCorrect><gsak:LonBeforeCorrect>9.5</gsak:LonBeforeCorrect>", true, 48.5, 9.5},
        {"<gsak:LatBeforeCorrect>x</gsak:LatBeforeCorrect>", false, std::nullopt, std::nullopt},
        {"<gsak:Corrected>1</gsak:Corrected><gsak:Corrected>false</gsak:Corrected>", true, std::nullopt, std::nullopt},
        {"<gsak:UserDefined>TRUE</gsak:UserDefined>", true, std::nullopt, std::nullopt},
        {"<gsak:IsCorrected>no</gsak:IsCorrected>", false, std::nullopt, std::nullopt},
        {"<gsak:latbeforecorrect>1</gsak:latbeforecorrect><gsak:LatBeforeCorrect>2</gsak:LatBeforeCorrect>", true, 2.0, std::nullopt},
    };
    for (const auto& c : cases) {
        const GpxCache cache = parse_one_cache(cache_wpt(std::string("<name>GC1</name><extensions>") + c.children + "</extensions>"));
        EXPECT_EQ(cache.has_corrected_coords, c.corrected) << c.children;
        EXPECT_EQ(cache.orig_lat, c.lat) << c.children;
        EXPECT_EQ(cache.orig_lon, c.lon) << c.children;
    }
}

TEST(Extensions, PersonalNoteTrimmedAndFirstOnly) {
    EXPECT_EQ(parse_one_cache(cache_wpt("<name>GC1</name><gsak:GcNote>  hi  </gsak:GcNote><gsak:GcNote>2</gsak:GcNote>")).personal_note, "hi");
    // A blank first note ends the search with no note; the second is not used in its place.
    EXPECT_EQ(parse_one_cache(cache_wpt("<name>GC1</name><gsak:GcNote>  </gsak:GcNote><gsak:GcNote>2</gsak:GcNote>")).personal_note, std::nullopt);
}

// By default the parent is GC plus what follows the first two characters of the code, in upper
// case: P1ABCDE gives GCABCDE and the prefix P1. P1 alone leaves nothing after the prefix, so the
// code itself becomes the parent and the prefix is empty.
TEST(Waypoints, ParentFromTypeAddressOrParentElement) {
    // The fourth case has no type and is known as a waypoint by its address, whatever its case.
    // Its Ä takes two bytes in UTF-8, so the prefix must be cut by characters: ÄB, leaving C12 for
    // GCC12. In the last case the Parent element decides: it makes a waypoint of an entry typed as
    // a geocache and wins over GCWP003, which the code would give.
    const struct {
        const char* wpt;
        // The type word is recognised in any case, but "Waypoint|" is cut off only when written
        // exactly so; "WAYPOINT|Parking Area" stays whole. The code also keeps its spelling, while
        // the parent is put in upper case.
        const char* expected;
    } cases[] = {
        {R"(<wpt lat="1" lon="2"><name>P1ABCDE</name><type>Waypoint|Parking Area</type></wpt>)",
         "code: \"P1ABCDE\"\nparent_gc_code: \"GCABCDE\"\nprefix: \"P1\"\nname: \"P1ABCDE\"\nwaypoint_type: \"Parking Area\"\n"
         "lat: 1\nlon: 2\ncomment: (absent)\nurl: (absent)\n"},
        {R"(<wpt lat="1" lon="2"><name>P1abcde</name><type>WAYPOINT|Parking Area</type><desc>Park</desc><cmt>c</cmt></wpt>)",
         "code: \"P1abcde\"\nparent_gc_code: \"GCABCDE\"\nprefix: \"P1\"\nname: \"Park\"\nwaypoint_type: \"WAYPOINT|Parking Area\"\n"
         "lat: 1\nlon: 2\ncomment: \"c\"\nurl: (absent)\n"},
        {R"(<wpt lat="1" lon="2"><name>P1</name><type>Waypoint|Final Location</type></wpt>)",
         "code: \"P1\"\nparent_gc_code: \"P1\"\nprefix: \"\"\nname: \"P1\"\nwaypoint_type: \"Final Location\"\n"
         "lat: 1\nlon: 2\ncomment: (absent)\nurl: (absent)\n"},
        {R"(<wpt lat="1" lon="2"><name>ÄBC12</name><urlname>U</urlname><sym>Trailhead</sym><url>http://x/seek/WPT.ASPX?WID=1</url></wpt>)",
         "code: \"ÄBC12\"\nparent_gc_code: \"GCC12\"\nprefix: \"ÄB\"\nname: \"U\"\nwaypoint_type: \"Trailhead\"\n"
         "lat: 1\nlon: 2\ncomment: (absent)\nurl: \"http://x/seek/WPT.ASPX?WID=1\"\n"},
        {R"(<wpt lat="1" lon="2"><name>S1WP003</name><type>Geocache|Traditional</type><extensions><gsak:wptExtension><gsak:Parent> gc12ab </gsak:Parent></gsak:wptExtension></extensions></wpt>)",
         "code: \"S1WP003\"\nparent_gc_code: \"GC12AB\"\nprefix: \"S1\"\nname: \"S1WP003\"\nwaypoint_type: \"Geocache|Traditional\"\n"
         "lat: 1\nlon: 2\ncomment: (absent)\nurl: (absent)\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(record_text(parse_one_waypoint(c.wpt)), c.expected) << c.wpt;
}

TEST(Waypoints, EmptyFirstParentElementEndsTheSearch) {
    // The text of the first Parent sits in a child element and does not count here, although names
    // are read through child elements. The second Parent is not tried, and nothing else marks the
    // wpt as a waypoint.
    const GpxReadResult result = parse_wpts(
        R"(<wpt lat="1" lon="2"><name>X1</name><Parent><b>GC1</b></Parent><Parent>GC2</Parent></wpt>)");
    ASSERT_EQ(result.caches.size(), 1u);  // no parent found: a bare waypoint cache
    EXPECT_FALSE(result.caches[0].has_cache_data);
}

TEST(BareWaypoint, BecomesACacheMarkedAsWithoutCacheData) {
    // The code is put in upper case but the name keeps the spelling "abc", unlike a wpt with a
    // cache element. The container is "Unknown" here, not "Not chosen".
    const GpxCache abc = parse_one_cache(R"(<wpt lat="1" lon="2"><name>abc</name><time>2002-01-01T00:00:00Z</time></wpt>)");
    EXPECT_EQ(record_text(abc),
              record_text(GpxCache{.gc_code = "ABC", .name = "abc", .cache_type = "Waypoint", .container = "Unknown",
                                   .lat = 1, .lon = 2, .placed_date = "2002-01-01", .has_cache_data = false}));
    const GpxCache typed = parse_one_cache(
        R"(<wpt lat="1" lon="2"><name>GC9</name><desc>D</desc><sym>Geocache Found</sym><type>Geocache|Mystery</type></wpt>)");
    EXPECT_EQ(typed.cache_type, "Mystery");
    EXPECT_EQ(typed.name, "D");
    EXPECT_TRUE(typed.found);
    // The type comes from the type element first, then from the symbol, and is "Waypoint" when
    // both are missing.
    EXPECT_EQ(parse_one_cache(R"(<wpt lat="1" lon="2"><name>GC9</name><sym>Flag</sym></wpt>)").cache_type, "Flag");
}

TEST(CorrectionMarkers, WaypointsMarkTheirParentCacheOfTheSameFile) {
    // GC1 is found through the Parent element despite its lower case and takes the waypoint's own
    // position as its original. CC2 leads to GC2 by its code; the phrase may stand anywhere in the
    // comment, but it sets only the flag, since that position is not the original one. GC3 already
    // has an original latitude, so neither 5 is taken over, not even for the missing longitude.
    const GpxReadResult result = parse_wpts(cache_wpt("<name>GC1</name>") + cache_wpt("<name>GC2</name>") +
                                            cache_wpt("<name>GC3</name><gsak:LatBeforeCorrect>7</gsak:LatBeforeCorrect>") +
                                            cache_wpt("<name>GC4</name>") + R"(
        <wpt lat="48.1" lon="11.5"><name>OR0001</name><desc>Original Coordinates</desc><type>Waypoint|Reference Point</type>
          <gsak:Parent>gc1</gsak:Parent></wpt>
        <wpt lat="1" lon="1"><name>CC2</name><desc>x</desc><cmt>see CORRECTED COORDINATES</cmt><type>Waypoint|Final Location</type></wpt>
        <wpt lat="5" lon="5"><name>OR3</name><desc>original coordinates</desc><type>Waypoint|Reference Point</type></wpt>
        <wpt lat="5" lon="5"><name>OR4</name><desc>Original Coordinates here</desc><type>Waypoint|Reference Point</type></wpt>)");
    ASSERT_EQ(result.caches.size(), 4u);
    // Waypoints that mark a correction are still delivered as waypoints.
    EXPECT_EQ(result.waypoints.size(), 4u);
    EXPECT_TRUE(result.caches[0].has_corrected_coords);
    EXPECT_EQ(result.caches[0].orig_lat, 48.1);
    EXPECT_EQ(result.caches[0].orig_lon, 11.5);
    EXPECT_TRUE(result.caches[1].has_corrected_coords);
    EXPECT_EQ(result.caches[1].orig_lat, std::nullopt);
    EXPECT_TRUE(result.caches[2].has_corrected_coords);
    EXPECT_EQ(result.caches[2].orig_lat, 7.0);  // an original that is already there stays
    EXPECT_EQ(result.caches[2].orig_lon, std::nullopt);
    EXPECT_FALSE(result.caches[3].has_corrected_coords);  // only the exact name "original coordinates" counts
}

TEST(Document, WptElementsAtAnyDepthAndInAnyNamespace) {
    // The prefixed wpt is found two levels down, and its name is read by local name as well. WPT
    // is a different element, because XML names are case-sensitive.
    const GpxReadResult result = parse_wpts(R"(<a><b><x:wpt xmlns:x="urn:x" lat="1" lon="2"><x:name>GC1</x:name></x:wpt></b></a>
        <WPT lat="1" lon="2"><name>GC2</name></WPT>)");
    ASSERT_EQ(result.caches.size(), 1u);
    EXPECT_EQ(result.caches[0].gc_code, "GC1");
}

}  // namespace
}  // namespace sorvane::gpx
