/*
 * Derives start pages, domains and host checks from the three configured site origins, and lets a
 * JSON text replace those origins. The checks reduce an address to its host and compare only that,
 * so a site's name elsewhere in the address does not count. An override is taken whole or not at
 * all.
 */
#include "browser/site_origins.h"

#include "browser/browser_url.h"
#include "core/error_log.h"
#include "util/json.h"

#include <algorithm>

namespace sorvane::browser {

namespace {

// An address that cannot be parsed gives an empty host.
std::string host_of(std::string_view origin) {
    auto url = parse_absolute_url(origin);
    return url ? url->host : std::string();
}

std::string without_www(std::string host) {
    if (host.size() > 4 && host.rfind("www.", 0) == 0) host.erase(0, 4);
    return host;
}

// An origin: http or https, a host, nothing after it but an optional "/".
std::optional<std::string> origin_of(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const std::string text = value.get<std::string>();
    auto url = parse_absolute_url(text);
    if (!url || (url->scheme != "http" && url->scheme != "https") || url->path != "/") return std::nullopt;
    std::string origin = url->text;
    // Stored without the slash, because the start pages append their own.
    if (origin.back() == '/') origin.pop_back();
    // A query, a fragment or a user name can stand beside the path "/", so the path check alone
    // would let them through.
    if (origin.find_first_of("?#@") != std::string::npos) return std::nullopt;
    return origin;
}

}  // namespace

std::string default_start_page(const SiteOrigins& sites) { return sites.geocaching + "/"; }
std::string pgc_start_page(const SiteOrigins& sites) { return sites.project_gc + "/"; }

std::string geocaching_domain(const SiteOrigins& sites) { return without_www(host_of(sites.geocaching)); }
std::string project_gc_domain(const SiteOrigins& sites) { return without_www(host_of(sites.project_gc)); }
std::string labs_host(const SiteOrigins& sites) { return host_of(sites.labs); }

bool is_project_gc_host(const SiteOrigins& sites, std::string_view url) {
    return host_is_or_below(host_of(url), project_gc_domain(sites));
}

bool is_geocaching_host(const SiteOrigins& sites, std::string_view url) {
    return host_is_or_below(host_of(url), geocaching_domain(sites));
}

bool is_labs_host(const SiteOrigins& sites, std::string_view url) {
    const std::string host = host_of(url);
    // An exact match, without subdomains. The check for empty keeps an unreadable address from
    // equalling a setting whose host is unreadable too.
    return !host.empty() && host == labs_host(sites);
}

void apply_site_origin_override(SiteOrigins& sites, const char* json_text) {
    if (!json_text) return;
    try {
        const Json value = parse_json_strict(json_text);
        auto geocaching = origin_of(value.value("geocaching", Json()));
        auto labs = origin_of(value.value("labs", Json()));
        auto project_gc = origin_of(value.value("projectGc", Json()));
        // Exactly three keys: an extra or misspelt one voids the whole text, and execution goes on
        // to the log entry, as after a parse error.
        if (value.is_object() && value.size() == 3 && geocaching && labs && project_gc) {
            sites = {*geocaching, *labs, *project_gc};
            return;
        }
    } catch (const std::exception&) {
    }
    write_error_log("app.config", "SORVANE_SITE_ORIGINS ignoriert: keine gültigen Webseiten-Adressen", json_text);
}

bool is_loopback_http_origin(std::string_view text) {
    constexpr std::string_view prefix = "http://127.0.0.1:";
    // Leaves one to five characters for the port, which must all be digits: "8080" passes,
    // "123456" is too long and "80/" fails on the slash.
    if (text.substr(0, prefix.size()) != prefix || text.size() == prefix.size() || text.size() > prefix.size() + 5)
        return false;
    return std::all_of(text.begin() + prefix.size(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace sorvane::browser
