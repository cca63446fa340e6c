#pragma once
// A site import's own tab, which need not be the active one: what the worker
// reads of it, and its navigation.
#include "browser/browser_state.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sorvane::browser {

inline constexpr const char* kImportTabClosed = "Der Browser-Tab wurde geschlossen.";

struct TabSnapshot {
    std::string label;
    std::string url;
    bool loading = true;
};

// None when the tab is gone.
std::optional<TabSnapshot> tab_snapshot(BrowserState& state, uint64_t tab_id);

// Points the tab's record at `url` (loading, its page markers cleared), tells
// the interface and has the view load it. Throws UserError: "Ungültige URL
// '{}': {}", kImportTabClosed, "Browser-Tab wurde nicht gefunden.",
// "Navigation zu '{}' fehlgeschlagen: {}".
void navigate_bound_tab(App& app, uint64_t tab_id, const std::string& url);

}  // namespace sorvane::browser
