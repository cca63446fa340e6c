#pragma once
// The downloads of the website tabs: WebKit's download signals of the tabs'
// web context handed to the tab's two download handlers. A download that is
// refused is cancelled before it writes anything; one still running after the
// time limit is cancelled and ends as failed.
#include "browser/tab_views.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>

namespace sorvane::shell {

// The handlers of the tab that shows `view`; null when it is none of ours.
using TabHandlersLookup = std::function<const browser::TabViewHandlers*(WebKitWebView* view)>;

// Connects the context's download-started; the lookup must outlive the context's downloads.
void connect_tab_downloads(WebKitWebContext* context, TabHandlersLookup lookup, std::chrono::milliseconds time_limit);

}  // namespace sorvane::shell
