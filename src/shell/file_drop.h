#pragma once
// Files dragged from outside onto an interface window reach the page as the
// event "sorvane://drag-drop" with {type: enter|over|drop|leave, paths}, not as
// page drop events (a page cannot learn the paths of dropped files).
#include "core/host.h"

#include <webkit2/webkit2.h>

#include <string>

namespace sorvane::shell {

void attach_file_drop(WebKitWebView* view, Host& host, std::string window_label);

}  // namespace sorvane::shell
