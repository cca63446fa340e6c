#pragma once
// The page scripts of the Adventure Lab import: bodies of asynchronous
// functions run with eval_in_tab in the program's script world, each
// answering one JSON object. They read the page only; the one value that
// comes from outside, the log list's address, enters a script as a JSON
// string literal.
#include <string>

namespace sorvane::browser::labs {

// {publicGuid (string or null), href, isSignin}
extern const char* const kLabsPublicIdScript;
// {href, isSignin, sectionCount, hasSelect, hasSpinner}
extern const char* const kLabsReadyScript;
// {found, sectionCount, currentValue, hasNextButton}; opens the page-size menu.
extern const char* const kLabsPageSizeOpenScript;
// {clicked, maxValue, itemCount}; picks the largest page size.
extern const char* const kLabsPageSizePickScript;
// {sectionCount, currentValue, hasSpinner}
extern const char* const kLabsPageSizeCheckScript;
// {lang, sections: [{adventureTitle, items: [{stageTitle, dateText}]}]}
extern const char* const kLabsScrapeScript;
// {clicked, reason ("not_found", "only_prev", "disabled", "ok"), count}
extern const char* const kLabsNextPageScript;

// "window.location.assign(<url as a JSON string literal>);"
std::string location_assign_script(const std::string& url);

}  // namespace sorvane::browser::labs
