/*
 * Parses absolute addresses into scheme, host, path and a normalised text, and builds the
 * browser's checks on that. Web-like schemes go through parse_authority, which validates host and
 * port; other schemes are only split and encoded. The two check functions turn a parse failure
 * into a UserError and let only http and https pass, while the tab title falls back to a fixed
 * word. The search for GC codes and the domain comparison work on plain text without parsing.
 */
#include "browser/browser_url.h"

#include "core/user_error.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace sorvane::browser {

namespace {

// These helpers know ASCII only, so the result does not depend on the locale and a negative char
// is harmless.
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_alnum(char c) { return is_alpha(c) || (c >= '0' && c <= '9'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_text(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Percent-encodes what may not stand in a path, query or fragment as it is.
std::string encode_rest(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        // The percent sign itself is left alone, so text that is already encoded is not encoded
        // twice: "a b" becomes "a%20b", and "a%20b" stays. The unsigned loop variable makes bytes
        // from 0x80 up compare as large values.
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == '<' || c == '>' || c == '`') out += fmt::format("%{:02X}", c);
        else out += static_cast<char>(c);
    }
    return out;
}

bool special_scheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

std::string default_port(const std::string& scheme) {
    if (scheme == "http" || scheme == "ws") return "80";
    if (scheme == "https" || scheme == "wss") return "443";
    if (scheme == "ftp") return "21";
    return "";
}

// Returns false so that a parser can report and leave in one statement; callers that need no
// reason pass null.
bool fail(std::string* reason, const char* why) {
    if (reason) *reason = why;
    return false;
}

// Host, port and the rest of an address with an authority.
bool parse_authority(std::string_view rest, ParsedUrl& url, std::string* reason) {
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    const auto end = rest.find_first_of("/\\?#");
    std::string_view authority = rest.substr(0, end);
    std::string_view tail = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    std::string userinfo;
    // The last "@" ends the user part, so in "a@b@h" the host is "h" and the user part, with its
    // "@", is "a@b@".
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        userinfo = std::string(authority.substr(0, at + 1));
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string port;
    // An IPv6 address holds colons of its own, so its port is looked for only behind the closing
    // bracket.
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string_view::npos) return fail(reason, "invalid IPv6 address");
        port = std::string(host.substr(close + 1));
        host = host.substr(0, close + 1);
        if (!port.empty() && port.front() != ':') return fail(reason, "invalid port number");
        if (!port.empty()) port.erase(0, 1);
    } else if (auto colon = host.rfind(':'); colon != std::string_view::npos) {
        port = std::string(host.substr(colon + 1));
        host = host.substr(0, colon);
    }
    if (host.empty()) return fail(reason, "empty host");
    for (char c : host) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || std::string_view("#%/:<>?@[\\]^|").find(c) != std::string_view::npos) {
            // Colons and brackets are accepted only in a bracketed host. With "a:b:80" the split
            // at the last colon leaves "a:b", which is refused here.
            if (host.front() == '[' && (c == ':' || c == '[' || c == ']')) continue;
            return fail(reason, "invalid domain character");
        }
        if (u >= 0x80) return fail(reason, "invalid international domain name");
    }
    if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return fail(reason, "invalid port number");
    while (port.size() > 1 && port.front() == '0') port.erase(0, 1);
    // Leading zeros are gone by now, so "00080" counts as "80". The length test comes first and
    // keeps std::stoul from ever seeing a number too large for it.
    if (port.size() > 5 || (!port.empty() && std::stoul(port) > 65535)) return fail(reason, "invalid port number");
    // A default port is dropped, so https with and without ":443" gives the same text.
    if (port == default_port(url.scheme)) port.clear();
    url.host = lower_text(host);

    std::string path(tail.substr(0, tail.find_first_of("?#")));
    // Only the path has its backslashes turned; those in the query and fragment stay.
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty()) path = "/";
    // Clamped to the size because substr throws on a position past the end, which npos would be.
    std::string after = std::string(tail.substr(std::min(tail.size(), tail.find_first_of("?#"))));
    url.path = encode_rest(path);
    url.text = url.scheme + "://" + encode_rest(userinfo) + url.host + (port.empty() ? "" : ":" + port) + url.path +
               encode_rest(after);
    return true;
}

}  // namespace

std::optional<ParsedUrl> parse_absolute_url(std::string_view text, std::string* reason) {
    text = trim(text);
    const auto colon = text.find(':');
    // A scheme must start with a letter and end at the first colon; anything else counts as
    // relative, and there is no base to resolve it against.
    if (text.empty() || colon == std::string_view::npos || colon == 0 || !is_alpha(text.front())) {
        fail(reason, "relative URL without a base");
        return std::nullopt;
    }
    for (char c : text.substr(0, colon)) {
        if (!is_alnum(c) && c != '+' && c != '-' && c != '.') {
            fail(reason, "relative URL without a base");
            return std::nullopt;
        }
    }
    ParsedUrl url;
    url.scheme = lower_text(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    if (special_scheme(url.scheme)) {
        if (!parse_authority(rest, url, reason)) return std::nullopt;
        return url;
    }
    if (rest.rfind("//", 0) == 0) {
        const auto end = rest.find_first_of("/?#", 2);
        url.host = lower_text(rest.substr(2, end == std::string_view::npos ? std::string_view::npos : end - 2));
        url.path = encode_rest(end == std::string_view::npos ? "" : rest.substr(end, rest.find_first_of("?#", end) - end));
    } else {
        url.path = encode_rest(rest.substr(0, rest.find_first_of("?#")));
    }
    url.text = url.scheme + ":" + encode_rest(rest);
    return url;
}

ParsedUrl check_http_url(std::string_view text) {
    const std::string_view trimmed = trim(text);
    std::string reason;
    auto url = parse_absolute_url(trimmed, &reason);
    if (!url) throw UserError(fmt::format("Ungültige URL '{}': {}", trimmed, reason));
    // Other schemes parse without an error, so they have to be refused separately.
    if (url->scheme != "http" && url->scheme != "https") throw UserError(kOnlyHttpUrls);
    return *url;
}

ParsedUrl check_target_url(std::string_view text) {
    std::string reason;
    auto url = parse_absolute_url(trim(text), &reason);
    if (!url) throw UserError("Ungültige Ziel-URL: " + reason);
    if (url->scheme != "http" && url->scheme != "https") throw UserError(kOnlyHttpUrls);
    return *url;
}

std::optional<std::string> find_gc_code(std::string_view text) {
    for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
        // A code must begin a run of letters and digits, so "XGC1234" holds none. This also stops
        // the search from starting again inside a run that was rejected.
        if (i > 0 && is_alnum(text[i - 1])) continue;
        if (lower(text[i]) != 'g' || lower(text[i + 1]) != 'c') continue;
        std::size_t end = i + 2;
        while (end < text.size() && is_alnum(text[end])) ++end;
        const std::size_t length = end - i;
        // The whole run counts, prefix included: "gc12345" has 7 characters and returns "GC12345",
        // while a run of 11 is passed over, not cut short.
        if (length >= 4 && length <= 10) {
            std::string code(text.substr(i, length));
            std::transform(code.begin(), code.end(), code.begin(), [](char c) {
                return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            });
            return code;
        }
    }
    return std::nullopt;
}

std::string tab_title_from_url(std::string_view text) {
    auto url = parse_absolute_url(text);
    if (!url || url->host.empty()) return "Webbrowser";
    std::string host = url->host;
    if (host.size() > 3 && host.rfind("www.", 0) == 0) host.erase(0, 4);
    return host.empty() ? "Webbrowser" : host;
}

bool host_is_or_below(std::string_view host, std::string_view domain) {
    if (host.empty() || domain.empty()) return false;
    const std::string h = lower_text(host), d = lower_text(domain);
    if (h == d) return true;
    // The dot in front of the domain is required: "a.b.c" lies below "b.c", but "ab.c" does not.
    // The size test guarantees at least one character before that dot and keeps the subtractions
    // from wrapping.
    return h.size() > d.size() + 1 && h.compare(h.size() - d.size(), d.size(), d) == 0 && h[h.size() - d.size() - 1] == '.';
}

}  // namespace sorvane::browser
