#pragma once
// The address rules of the built-in browser: parsing an absolute URL into its
// normal text, the http/https check, GC codes in addresses and tab labels.
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::browser {

struct ParsedUrl {
    std::string text;    // the normal serialisation
    std::string scheme;  // lower case
    std::string host;    // lower case; empty for schemes without an authority
    std::string path;    // with its leading "/" for http and https
};

// Parses an absolute URL. On failure answers the parser's reason (English, as
// URL parsers word it) in `reason` and none.
std::optional<ParsedUrl> parse_absolute_url(std::string_view text, std::string* reason = nullptr);

// The trimmed text as an absolute http or https URL, or throws UserError:
// "Ungültige URL '{}': {}" or "Es werden nur http- und https-URLs unterstützt.".
ParsedUrl check_http_url(std::string_view text);

// As check_http_url, with the commands' own text "Ungültige Ziel-URL: {}" for
// an address that does not parse.
ParsedUrl check_target_url(std::string_view text);

inline constexpr const char* kOnlyHttpUrls = "Es werden nur http- und https-URLs unterstützt.";

// The first GC code of 4 to 10 letters and digits in `text` that does not
// follow a letter or digit, upper-cased.
std::optional<std::string> find_gc_code(std::string_view text);

// The tab label before a page has a title: the host without a leading "www.",
// or "Webbrowser".
std::string tab_title_from_url(std::string_view url);

// True for `domain` itself and every host below it (ASCII case ignored).
bool host_is_or_below(std::string_view host, std::string_view domain);

}  // namespace sorvane::browser
