#pragma once
// What the page scanner and the profile reader report, applied: the tab's
// scrape fields, the favourite points and the personal note of the cache in
// the open collection, and the profile offered to the interface.
#include "browser/page_messages.h"

#include <cstdint>
#include <string>

namespace sorvane {
class App;
}

namespace sorvane::browser {

inline constexpr const char* kFavoritesUpdatedEvent = "gc-cache-favorites-updated";
inline constexpr const char* kNoteUpdatedEvent = "gc-cache-personal-note-updated";
inline constexpr const char* kUserProfileEvent = "gc-browser-user-profile";

// One page message of a tab: the tab record, gc-browser-tabs-changed, and the
// two database updates on the blocking pool.
void handle_page_scan(App& app, uint64_t tab_id, std::string_view payload);

// Blocking: write the page's value when the setting allows and the cache
// exists. The points replace a different stored count; a note is written only
// into a cache whose note is empty, and never one the scanner had to cut.
void update_favorites_from_page(App& app, const std::string& gc_code, int64_t points);
void update_note_from_page(App& app, const std::string& gc_code, const std::string& note);

// One profile message: logged and sent as gc-browser-user-profile.
void handle_profile(App& app, uint64_t tab_id, const RawProfile& raw);

}  // namespace sorvane::browser
