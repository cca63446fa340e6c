#pragma once
// The program's page scripts. They run in a script world of the program's own
// in every tab: they see the page's document, never its script variables, and
// the page sees neither them nor their message channel.
#include "core/online_services.h"

#include <string>

namespace sorvane::browser {

// The world's name and the name of its one message handler.
inline constexpr const char* kPageScriptWorld = "sorvane-pages";
inline constexpr const char* kPageMessageHandler = "srvnPage";

// Runs at the start of every top document, and again after each finished
// load: defines the scan, installs the new-tab hook and the DOM observer once.
std::string page_scanner_script(const SiteOrigins& sites);
// After a finished load: a forced scan, and once more 700 ms later when the
// page offered no download yet.
const std::string& rescan_script();
// A forced scan (quick add, downloads).
const std::string& forced_rescan_script();
// Reads the signed-in user from the search page's data and reports it.
const std::string& profile_reader_script();

}  // namespace sorvane::browser
