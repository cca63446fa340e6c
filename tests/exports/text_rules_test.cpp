// The small rules the writers share, as tables: escaping, colours, degrees and
// minutes, ratings, extensions, listing links, dates, the POI fields, the
// tour's description text, the KML style and the GGZ chunks.
#include "exports/export_frame.h"
#include "exports/export_text.h"
#include "exports/ggz_writer.h"
#include "exports/html_tour_writer.h"
#include "exports/kml_writer.h"
#include "exports/poi_csv_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorvane::exports {
namespace {

// One row of the tables that map a string to a string. Tests with more inputs declare a `Case` of
// their own.
struct TextCase {
    std::string in;
    std::string out;
};

TEST(ExportText, XmlEscape) {
    // Text that is already escaped is escaped again, so `&amp;` gains a second `amp;`. Characters
    // XML 1.0 forbids, such as NUL and the vertical tab, are dropped, while tab, line feed,
    // carriage return and DEL stay. Ill-formed bytes become U+FFFD one by one, so the three bytes
    // of a surrogate give three marks. The explicit length 6 keeps the NUL in the input, and the
    // split literals stop a following letter from being read as part of a hex escape.
    const std::vector<TextCase> cases = {
        {"<a & 'b' \"c\">", "&lt;a &amp; &apos;b&apos; &quot;c&quot;&gt;"},
        {"&amp;", "&amp;amp;"},
        {std::string("a\0b\vc\x7f", 6), "abc\x7f"},
        {"a\tb\nc\rd", "a\tb\nc\rd"},
        {"Größe ☃", "Größe ☃"},
        {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},                 // U+FFFE, U+FFFF
        {"bad\xff\xfe" "end\xc3", "bad\xEF\xBF\xBD\xEF\xBF\xBD" "end\xEF\xBF\xBD"},  // ill-formed UTF-8
        {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(xml_escape(c.in), c.out) << c.in;
}

TEST(ExportText, MarkerColour) {
    // Case does not matter, and an unknown or empty type gets the same grey. The word Event does
    // not settle the colour: "Virtual Event" shares its colour with "Webcam Cache", while
    // "Multi-cache Event" has another.
    const std::vector<TextCase> cases = {
        {"Traditional Cache", "#10b981"}, {"Lab Cache", "#f97316"},         {"Letterbox Hybrid", "#ec4899"},
        {"Locationless", "#94a3b8"},      {"", "#94a3b8"},                  {"Multi-cache Event", "#f59e0b"},
        {"Virtual Event", "#a855f7"},     {"UNKNOWN CACHE", "#3b82f6"},     {"Webcam Cache", "#a855f7"},
        {"CITO", "#ef4444"},              {"Wherigo Cache", "#6366f1"},     {"EarthCache", "#06b6d4"},
    };
    for (const auto& c : cases) EXPECT_EQ(cache_type_marker_color(c.in), c.out) << c.in;
}

TEST(ExportText, DegreesAndDecimalMinutes) {
    struct Case {
        double lat, lon;
        std::string out;
    };
    // Latitude degrees have two digits and longitude degrees three. For 50.123456 the fraction
    // times 60 is 7.40736, shown as 07.407. The hemisphere must come from the value's sign, since
    // -0.5 has 0 whole degrees and is still S. 0.9999999 of a degree is 59.999994 minutes, which
    // would round to 60.000 and so becomes the next degree. NaN is written as 0.
    const std::vector<Case> cases = {
        {50.123456, 8.5, "N 50° 07.407  E 008° 30.000"},
        {-33.5, -70.25, "S 33° 30.000  W 070° 15.000"},
        {0, 0, "N 00° 00.000  E 000° 00.000"},
        {-0.5, 179.999, "S 00° 30.000  E 179° 59.940"},
        {50.9999999, -8.99999999, "N 51° 00.000  W 009° 00.000"},  // rounding carries into the degrees
        {std::nan(""), 1, "N 00° 00.000  E 001° 00.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_ddm(c.lat, c.lon), c.out) << c.lat << " " << c.lon;
}

TEST(ExportText, NumbersAndRatings) {
    EXPECT_EQ(format_decimal_int(-1234567), "-1234567");
    EXPECT_EQ(format_decimal_int(0), "0");
    // The smallest int64 has no positive counterpart, so a formatter that simply negates it would
    // overflow.
    EXPECT_EQ(format_decimal_int(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    // A missing rating shows a dash. Ratings keep at least one decimal and as many as they need,
    // whereas `shortest_number` drops the point of a whole number.
    EXPECT_EQ(format_rating(std::nullopt), "–");
    EXPECT_EQ(format_rating(2.0), "2.0");
    EXPECT_EQ(format_rating(2.5), "2.5");
    EXPECT_EQ(format_rating(1.75), "1.75");
    EXPECT_EQ(shortest_number(2.0), "2");
    EXPECT_EQ(shortest_number(3.5), "3.5");
    EXPECT_EQ(shortest_number_with_point(52.5), "52.5");
    EXPECT_EQ(fixed_number(-0.5, 6), "-0.500000");
}

TEST(ExportText, DefaultExtension) {
    // The extension is added only where the path has none by the rules of std::filesystem. A
    // leading dot starts no extension, so `.gpx` becomes `.gpx.gpx`, while a trailing dot counts
    // as one and is left alone.
    const std::vector<TextCase> cases = {
        {"/x/export", "/x/export.gpx"}, {"/x/export.txt", "/x/export.txt"}, {"/x/export.", "/x/export."},
        {"/x/.gpx", "/x/.gpx.gpx"},     {"/x/a.b.c", "/x/a.b.c"},           {"export", "export.gpx"},
    };
    for (const auto& c : cases) EXPECT_EQ(with_default_extension(c.in, "gpx").string(), c.out) << c.in;
}

TEST(ExportText, ListingLink) {
    struct Case {
        std::optional<std::string> url;
        std::string out;
    };
    // An absent link is replaced by one built from the code, but an empty link stays empty. A
    // given link is trimmed and kept if it is http or https in either case, has a host and holds
    // no line break; the other rows fall back to the code. Characters such as blanks, quotes and
    // angle brackets are percent-encoded. Square brackets stay in an IPv6 host but are encoded in
    // the path, and ä is encoded as its two UTF-8 bytes.
    const std::vector<Case> cases = {
        {std::nullopt, "https://coord.info/GC1"},
        {"", ""},
        {"https://www.geocaching.com/x", "https://www.geocaching.com/x"},
        {"  HTTP://example.org/a  ", "HTTP://example.org/a"},
        {"javascript:alert(1)", "https://coord.info/GC1"},
        {" JaVaScRiPt:alert(1)", "https://coord.info/GC1"},
        {"java\nscript:alert(1)", "https://coord.info/GC1"},
        {"https://exa\nmple.org", "https://coord.info/GC1"},
        {"file:///etc/passwd", "https://coord.info/GC1"},
        {"data:text/html,x", "https://coord.info/GC1"},
        {"https://", "https://coord.info/GC1"},
        {"https://x.org/a b\"<c>", "https://x.org/a%20b%22%3Cc%3E"},
        {"http://[::1]/a[b]?ä", "http://[::1]/a%5Bb%5D?%C3%A4"},
    };
    for (const auto& c : cases) {
        caches::CacheRecord r;
        r.gc_code = "GC1";
        r.url = c.url;
        EXPECT_EQ(listing_url(r), c.out) << c.url.value_or("<none>");
    }
    caches::CacheRecord odd;
    odd.gc_code = "GC<1> x";
    // The code is encoded as well when the link is built from it.
    EXPECT_EQ(listing_url(odd), "https://coord.info/GC%3C1%3E%20x");
}

TEST(ExportText, PlacedDates) {
    struct Case {
        std::string text;
        bool date, date_time;
    };
    // No text is both a date and a date with time. 2019 is no leap year, so its 29 February fails.
    // A time needs the `T` and seconds, while fractions and the zone are optional. XML Schema
    // allows 24:00:00 as the end of a day and zones up to 14 hours, hence the failures of 25:00:00
    // and +15:00.
    const std::vector<Case> cases = {
        {"2019-05-04", true, false},           {"2019-02-29", false, false},
        {"2020-02-29", true, false},           {"2019-05-04T10:00:00Z", false, true},
        {"2019-05-04T10:00:00", false, true},  {"2019-05-04T10:00:00.5+02:00", false, true},
        {"2019-05-04T24:00:00Z", false, true}, {"2019-05-04T25:00:00Z", false, false},
        {"2019-13-01", false, false},          {"04.05.2019", false, false},
        {"2019-05-04T10:00Z", false, false},   {"2019-05-04 10:00:00", false, false},
        {"", false, false},                    {"2019-05-04T10:00:00+15:00", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_plain_date(c.text), c.date) << c.text;
        EXPECT_EQ(is_xsd_date_time(c.text), c.date_time) << c.text;
    }
}

TEST(ExportText, PoiField) {
    // A run of white space, line breaks included, becomes one blank, and the ends are trimmed.
    // Double quotes turn into single ones, but commas stay. The last row shows that the Unicode em
    // space U+2003 is trimmed too.
    const std::vector<TextCase> cases = {
        {"  a \"b\"\r\nc\td  ", "a 'b' c d"},
        {"x, y", "x, y"},
        {"Traditional Cache | D2.0/T1.5 |  | Fav:12", "Traditional Cache | D2.0/T1.5 | | Fav:12"},
        {"\xe2\x80\x83wide\xe2\x80\x83", "wide"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_poi_field(c.in), c.out) << c.in;
}

TEST(ExportText, TourDescriptionText) {
    // Entities are decoded twice: `&amp;lt;` becomes `&lt;` and then `<`, and that `<` is no
    // longer taken for the start of a tag. A lone `>` is dropped and the blanks around it merge,
    // while an unclosed `<` takes the rest of the text with it.
    const std::vector<TextCase> cases = {
        {"<p>Hallo <b>Welt</b></p>", "Hallo Welt"},
        {"<br/><img src=x>", ""},
        {"&amp;lt; a&nbsp;b", "< a b"},
        {"a > b", "a b"},
        {"x&quot;y&#39;z&apos;", "x\"y'z'"},
        {"a<b", "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(description_plain_text(c.in), c.out) << c.in;
}

TEST(ExportText, KmlStyle) {
    struct Case {
        std::string type;
        bool archived, found, available;
        std::string style;
    };
    // Archived goes before found, and found before the type, as the first two rows show. An
    // unavailable cache keeps the style of its type. Types are matched without regard to case, and
    // one without a style of its own gets `style_other`.
    const std::vector<Case> cases = {
        {"Traditional Cache", true, true, true, "style_archived"},
        {"Lab Cache", false, true, true, "style_found"},
        {"Lab Cache", false, false, true, "style_other"},
        {"Multi-cache", false, false, false, "style_multi"},
        {"Unknown Cache", false, false, true, "style_mystery"},
        {"Mystery", false, false, true, "style_mystery"},
        {"EarthCache", false, false, true, "style_earth"},
        {"Webcam Cache", false, false, true, "style_virtual"},
        {"Letterbox Hybrid", false, false, true, "style_letterbox"},
        {"Wherigo Cache", false, false, true, "style_wherigo"},
        {"Cache In Trash Out Event", false, false, true, "style_event"},
        {"TRADITIONAL", false, false, true, "style_tradi"},
    };
    for (const auto& c : cases) {
        caches::CacheRecord r;
        r.cache_type = c.type;
        r.archived = c.archived;
        r.found = c.found;
        r.available = c.available;
        EXPECT_EQ(kml_style_id(r), c.style) << c.type;
    }
}

TEST(ExportText, GgzChunks) {
    // Builds `n` empty caches and gives the one at `big_at` a long description of `big`
    // characters. The default SIZE_MAX is never below `n`, so no cache gets one.
    auto caches_with = [](size_t n, size_t big_at = SIZE_MAX, size_t big = 0) {
        std::vector<ExportCache> list(n);
        if (big_at < n) list[big_at].record.long_description = std::string(big, 'x');
        return list;
    };
    auto sizes = [](const std::vector<GgzChunk>& chunks) {
        std::vector<size_t> out;
        for (const auto& c : chunks) out.push_back(c.count);
        return out;
    };
    EXPECT_EQ(sizes(ggz_chunks(caches_with(1))), (std::vector<size_t>{1}));
    // A chunk holds 500 caches at most, so 1200 split into 500, 500 and the remaining 200.
    EXPECT_EQ(sizes(ggz_chunks(caches_with(1200))), (std::vector<size_t>{500, 500, 200}));
    // A big description first forms a chunk of its own; after smaller ones it closes their chunk.
    EXPECT_EQ(sizes(ggz_chunks(caches_with(3, 0, 3'600'000))), (std::vector<size_t>{1, 2}));
    // The cache at index 2 still joins the two before it, giving 3, and the last two start afresh.
    // Closing the chunk ahead of the big cache would give a first chunk of 2.
    EXPECT_EQ(sizes(ggz_chunks(caches_with(5, 2, 3'600'000))), (std::vector<size_t>{3, 2}));
    // No caches means no chunk, not one empty chunk.
    EXPECT_TRUE(ggz_chunks({}).empty());
}

}  // namespace
}  // namespace sorvane::exports
