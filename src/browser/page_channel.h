#pragma once
// The host's end of the page scripts' message channel: one message of a tab,
// dispatched by its prefix, counted only from the site it belongs to.
#include <chrono>
#include <cstdint>
#include <string>

namespace sorvane {
class App;
}

namespace sorvane::browser {

// The new-tab hook opens at most one tab per this time from one tab.
inline constexpr std::chrono::milliseconds kHookOpenInterval{1000};

// On the main thread; never blocks. `page_url` is the tab's address when the
// message arrived: page scans and profiles count only from the geocaching
// website, Project-GC messages only from Project-GC. Anything unknown or
// malformed is dropped.
void handle_page_message(App& app, uint64_t tab_id, const std::string& page_url, const std::string& message);

// The scripts a finished load gets: the scanner again, the rescan outside
// Project-GC and the Adventure Lab website, and the profile reader on the
// geocaching website's search pages while the offer is not fully dismissed.
void inject_after_load(App& app, const std::string& label, const std::string& url);

}  // namespace sorvane::browser
