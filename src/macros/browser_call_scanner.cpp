/*
 * Finds the browser functions a macro text calls, without parsing the script. One pass from left
 * to right jumps over quoted literals and comments and takes each identifier followed by an
 * opening parenthesis as a call. The two name lists decide whether it is reported as privileged or
 * safe; a name in neither is ignored, so a new browser function has to be entered in one of them.
 */
#include "macros/browser_call_scanner.h"

#include <algorithm>
#include <array>

namespace sorvane {

namespace {

constexpr std::array<std::string_view, 12> kSafe = {
    "browser_open",  "browser_new_tab",    "browser_show",      "browser_url",
    "browser_title", "browser_tabs",       "browser_select_tab", "browser_close_tab",
    "browser_reload", "browser_back",      "browser_forward",   "send_to_project_gc"};
constexpr std::array<std::string_view, 9> kPrivileged = {
    "browser_wait_load", "browser_wait_selector", "browser_text", "browser_texts", "browser_html",
    "browser_attr",      "browser_click",         "browser_fill", "browser_eval"};

// Compares byte ranges, so the result does not depend on the locale as isalpha would.
bool ident_start(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool ident_char(unsigned char c) { return ident_start(c) || (c >= '0' && c <= '9'); }

// Keeps the names in the order of their first call.
void add_once(std::vector<std::string>& list, std::string_view name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.emplace_back(name);
}

}  // namespace

bool is_safe_browser_function(std::string_view name) {
    return std::find(kSafe.begin(), kSafe.end(), name) != kSafe.end();
}
bool is_privileged_browser_function(std::string_view name) {
    return std::find(kPrivileged.begin(), kPrivileged.end(), name) != kPrivileged.end();
}

BrowserCallScan scan_browser_calls(std::string_view text) {
    BrowserCallScan scan;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\'') {
            // Quoted literal; a backslash escapes the next byte. Unclosed: hides the rest.
            ++i;
            while (i < n && text[i] != static_cast<char>(c)) i += text[i] == '\\' ? 2 : 1;
            // Steps over the closing quote. In an unclosed literal i can end up beyond n, which
            // simply ends the loop.
            ++i;
        } else if (c == '`') {
            // A backslash has no meaning here, unlike in the quoted literals above: the next
            // backtick closes.
            const size_t end = text.find('`', i + 1);
            i = end == std::string_view::npos ? n : end + 1;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            const size_t end = text.find('\n', i + 2);
            i = end == std::string_view::npos ? n : end + 1;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
        } else if (ident_start(c)) {
            const size_t start = i;
            while (i < n && ident_char(static_cast<unsigned char>(text[i]))) ++i;
            // The whole identifier is compared, so my_browser_open( does not count as
            // browser_open.
            const std::string_view name = text.substr(start, i - start);
            size_t j = i;
            while (j < n && (text[j] == ' ' || text[j] == '\t')) ++j;
            // Blanks before the parenthesis are allowed, and a name without one is no call.
            if (j < n && text[j] == '(') {
                if (is_privileged_browser_function(name)) add_once(scan.privileged_calls, name);
                else if (is_safe_browser_function(name)) add_once(scan.safe_calls, name);
            }
        } else {
            ++i;
        }
    }
    return scan;
}

}  // namespace sorvane
