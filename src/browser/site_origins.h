#pragma once
// The host rules of the three websites, read from the App's site settings, and
// the test override of those settings.
#include "core/online_services.h"

#include <string>
#include <string_view>

namespace sorvane::browser {

// The geocaching website's start page and Project-GC's.
std::string default_start_page(const SiteOrigins& sites);
std::string pgc_start_page(const SiteOrigins& sites);

// The site's domain: its origin's host without a leading "www.".
std::string geocaching_domain(const SiteOrigins& sites);
std::string project_gc_domain(const SiteOrigins& sites);
std::string labs_host(const SiteOrigins& sites);

// The URL's host is Project-GC's domain or below it.
bool is_project_gc_host(const SiteOrigins& sites, std::string_view url);
// The URL's host is the geocaching domain or below it ("www." included).
bool is_geocaching_host(const SiteOrigins& sites, std::string_view url);
// The URL's host is the Adventure Lab website's host (ASCII case ignored).
bool is_labs_host(const SiteOrigins& sites, std::string_view url);

// With --automation only: SORVANE_SITE_ORIGINS, a JSON object with the keys
// "geocaching", "labs" and "projectGc", each an http or https origin, replaces
// all three. Anything else leaves the settings as they are and is logged.
void apply_site_origin_override(SiteOrigins& sites, const char* json_text);

// "http://127.0.0.1:PORT": the one form a test proxy may have.
bool is_loopback_http_origin(std::string_view text);

}  // namespace sorvane::browser
