#pragma once
// Small text rules shared by the file writers: XML escaping, the type colour,
// degrees and decimal minutes, ratings, invariant number forms and the
// listing link. Every number form here ignores the process locale.
#include "db/caches/cache_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::exports {

// Text for XML element content and attribute values: & < > " ' as entities;
// characters XML cannot hold (controls other than TAB, LF and CR, U+FFFE,
// U+FFFF) dropped; ill-formed UTF-8 as U+FFFD.
std::string xml_escape(std::string_view text);
void append_xml_escaped(std::string& out, std::string_view text);

// The family of a cache type, by the first word its lower-cased text holds:
// traditional, multi, unknown/mystery, earth, virtual/webcam, letterbox,
// wherigo, event/cito, lab; anything else is Other.
enum class TypeFamily { Traditional, Multi, Mystery, Earth, Virtual, Letterbox, Wherigo, Event, Lab, Other };
TypeFamily type_family(std::string_view cache_type);

// "#rrggbb" of a cache type's family.
std::string cache_type_marker_color(std::string_view cache_type);

// "N 50° 07.407  E 008° 30.000". The minutes are rounded before the degrees
// are taken, so they never read 60.000.
std::string format_ddm(double lat, double lon);

std::string format_decimal_int(int64_t n);

// A difficulty or terrain: "–" when absent, "2.0" when whole, else shortest ("2.5").
std::string format_rating(const std::optional<double>& value);

// The shortest decimal form that reads back to the same double ("2", "1.5").
std::string shortest_number(double value);
// As shortest_number, but a whole value keeps ".0" ("2.0").
std::string shortest_number_with_point(double value);
// Fixed number of decimals with a point ("50.123456").
std::string fixed_number(double value, int decimals);

// The geocaching website's short link of a code.
inline constexpr std::string_view kShortLinkBase = "https://coord.info/";

// The address a cache's listing links to: the stored url when, trimmed, it is
// an http or https address without control characters; an empty stored url
// stays empty; anything else (or no url) gives the short link of the code.
// Characters a URI cannot hold are percent-encoded.
std::string listing_url(const caches::CacheRecord& record);
// A stored link as listing_url takes it, or nullopt when it is no http(s) link.
std::optional<std::string> web_link(std::string_view url);

// True for "YYYY-MM-DD" and for a valid xsd:dateTime.
bool is_plain_date(std::string_view text);
bool is_xsd_date_time(std::string_view text);

// Ill-formed UTF-8 replaced by U+FFFD (the text itself when it is well-formed).
std::string clean_utf8(std::string_view text);

}  // namespace sorvane::exports
