/*
 * Looks up the embedded interface files by exact URL path and derives a content type from a path's
 * ending; serve_asset uses both to answer a page's request.
 */
#include "shell/assets.h"

namespace sorvane::shell {

const Asset* find_asset(std::string_view path) {
    for (const auto& a : embedded_assets())
        if (path == a.path) return &a;
    return nullptr;
}

// Endings are compared case-sensitively. A path with an ending not listed here is served as plain
// bytes.
std::string content_type_for(std::string_view path) {
    auto ends = [&](std::string_view ext) {
        return path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext;
    };
    if (ends(".html")) return "text/html; charset=utf-8";
    if (ends(".js") || ends(".mjs")) return "text/javascript; charset=utf-8";
    if (ends(".css")) return "text/css; charset=utf-8";
    if (ends(".json")) return "application/json";
    if (ends(".png")) return "image/png";
    if (ends(".svg")) return "image/svg+xml";
    if (ends(".woff2")) return "font/woff2";
    if (ends(".ico")) return "image/x-icon";
    return "application/octet-stream";
}

}  // namespace sorvane::shell
