#pragma once
// The page scripts that drive Project-GC's virtual-GPS page in the job's tab.
// They run in the program's own script world and report over its message
// channel ("__SRVN_PGC__:" kind ["|" detail] "|" sequence). Every script
// raises the page's run counter when it starts; each of its waiting steps stops
// once the counter moved on, so a newer script or a cancel ends older ones.
#include "core/online_services.h"

#include <cstdint>
#include <string>

namespace sorvane::browser {

// The add script's answer when the session ended before every piece was sent.
inline constexpr const char* kPgcSignedOutMidway =
    "Project-GC: Die Anmeldung ist nicht mehr gültig; die Seite der virtuellen GPS-Liste wurde verlassen, bevor "
    "alle Caches übergeben waren. Bitte erneut anmelden und den Import neu starten.";

// The page-side statements a cancel runs: every waiting script stops.
inline constexpr const char* kPgcStopScripts = "window.__srvnPgcRunId = (window.__srvnPgcRunId || 0) + 1;";

// On the start page: follows the link to the virtual-GPS page, or reports
// that the user is not signed in.
std::string pgc_home_script(const SiteOrigins& sites);
// On the virtual-GPS page: opens the new-list form, fills name and codes, submits.
std::string pgc_create_list_script(const SiteOrigins& sites, const std::string& list_name,
                                   const std::string& codes_text);
// On the virtual-GPS page of the new list: opens the add form, fills the codes, submits.
std::string pgc_chunk_script(const SiteOrigins& sites, uint64_t chunk_index, const std::string& codes_text);
// Clicks the list's build-GPX menu entry once it shows.
std::string pgc_build_gpx_script(const SiteOrigins& sites);

// `text` as a JSON string literal, or `fallback` (itself a literal) when the
// JSON writer cannot write it (invalid UTF-8).
std::string js_string_literal(const std::string& text, const std::string& fallback);

}  // namespace sorvane::browser
