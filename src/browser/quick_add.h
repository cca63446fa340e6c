#pragma once
// Quick add: the active tab's cache or list into the open collection with one
// click. The program clicks the page's own GPX control; the download that
// follows in that tab within the deadline is imported without a question
// (see downloads.h for the rules that make it count).
#include <string>

namespace sorvane {
class App;
}

namespace sorvane::browser {

extern const char* const kQuickAddCacheClickScript;
extern const char* const kQuickAddListClickScript;

// Arm the marker for the active tab (20 s for a cache with the page's GC
// code, 45 s for a list) and click. UserError "Browser ist nicht geöffnet.",
// "Browser-Tab ist nicht geöffnet.", "GPX-Download konnte nicht ausgelöst
// werden: {}" or "Listen-GPX-Download konnte nicht ausgelöst werden: {}".
void quick_add_cache(App& app);
void quick_add_list(App& app);

}  // namespace sorvane::browser
