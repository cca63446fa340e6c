#pragma once
// Which browser functions a macro's text calls, found by reading the text (nothing is run). The editor asks
// for consent from the privileged list, and a run lets through only privileged calls that this list of its
// own text names.
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

struct BrowserCallScan {
    std::vector<std::string> safe_calls;        // distinct, in the order of their first call
    std::vector<std::string> privileged_calls;  // the same for the privileged set
};

BrowserCallScan scan_browser_calls(std::string_view code);

bool is_privileged_browser_function(std::string_view name);
bool is_safe_browser_function(std::string_view name);

}  // namespace sorvane
