#pragma once
// The page scripts of the pocket-query run: bodies for eval_in_tab, each
// ending in a `return` of a JSON value and wrapped so that its own exceptions
// never escape. Every value put into a script is a JSON string literal.
#include <string>
#include <string_view>

namespace sorvane::browser::pq {

// Time limits of the scripts, in milliseconds.
inline constexpr int64_t kPageStateTimeoutMs = 12000;
inline constexpr int64_t kTabClickTimeoutMs = 10000;
inline constexpr int64_t kPanelStateTimeoutMs = 10000;
inline constexpr int64_t kLinksTimeoutMs = 15000;
inline constexpr int64_t kLinkClickTimeoutMs = 10000;

// {href, isSignin, hasTabBtn, hasDownloadableDiv, hasTable}
const std::string& pq_page_state_script();
// {found, alreadyActive}: clicks the "ready for download" tab.
const std::string& pq_tab_click_script();
// {divVisible, hasTable, linkCount, hasSpinner}
const std::string& pq_panel_state_script();
// [{name, href, absHref}] in page order.
const std::string& pq_links_script();
// true when the link with that attribute or resolved address was clicked.
std::string pq_link_click_script(std::string_view target_href, std::string_view target_abs);

// A JavaScript string literal of `text`: JSON, every character outside ASCII
// escaped (also U+2028/U+2029); invalid UTF-8 becomes U+FFFD.
std::string js_string_literal(std::string_view text);

}  // namespace sorvane::browser::pq
