#pragma once
// The settings the browser's main-thread handlers read without the AppState lock.
#include "browser/browser_state.h"
#include "core/config.h"

namespace sorvane {

// Copies them into the browser's snapshot; at start and after every save,
// while the caller holds the AppState lock.
void refresh_browser_settings(BrowserState& browser, const PersistedConfig& config);

}  // namespace sorvane
