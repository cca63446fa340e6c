#pragma once
// The browser's side of a macro run: the bridge that opens, reads, clicks, fills and evaluates in the tab
// the user sees, on the macro's own thread, with every wait ending when the run is stopped.
#include "macros/browser_bridge.h"

#include <memory>
#include <string>
#include <vector>

namespace sorvane::browser {

inline constexpr const char* kNoBridgeTab = "Kein Browser-Tab geöffnet. Bitte zuerst browser_open(url) aufrufen.";
inline constexpr const char* kTabOwnedByImport = "Dieser Browser-Tab wird gerade von einem Import verwendet.";
inline constexpr const char* kShowBrowserEvent = "gc-macro-show-browser";

// Starts the Project-GC list import for the codes under the list name; throws UserError.
using ProjectGcStarter = std::function<void(App&, const std::vector<std::string>& codes, const std::string& name)>;

// The bridge of one run; the program's starter is start_pgc_virtual_gps_import. Without a starter, sending
// codes to Project-GC answers that the browser cannot.
std::shared_ptr<MacroBrowserBridge> make_macro_browser_bridge(App& app, std::string default_list_name,
                                                              std::shared_ptr<RunCancel> cancel,
                                                              ProjectGcStarter start_project_gc = {});

// The page scripts the bridge runs, every value in them a JSON string literal.
std::string js_literal(const std::string& text);
std::string wait_selector_script(const std::string& selector);
std::string text_script(const std::string& trimmed_selector);  // empty: the whole body
std::string texts_script(const std::string& selector);
std::string html_script(const std::string& trimmed_selector);  // empty: the whole document
std::string attr_script(const std::string& selector, const std::string& name);
std::string click_script(const std::string& selector);
std::string fill_script(const std::string& selector, const std::string& value);
// The two forms `eval` tries: the code as an expression, and as a function body.
std::string eval_expression_script(const std::string& trimmed_code);

// The clamp of the waits' time limits.
uint64_t clamp_wait_ms(uint64_t timeout_ms);

}  // namespace sorvane::browser
