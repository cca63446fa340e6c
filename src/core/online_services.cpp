/*
 * Turns address settings into the origins held by an OnlineServices, first from the build macros
 * and then, if asked, from override strings. Both paths go through origin_setting, which keeps an
 * empty setting apart from a refused one. A refused build setting is logged and becomes empty,
 * whereas a refused override is logged and leaves the earlier value in place.
 */
#include "core/online_services.h"

#include "core/error_log.h"
#include "util/http_client.h"

#ifndef SORVANE_DEM_TILE_SERVER
#define SORVANE_DEM_TILE_SERVER ""
#endif
#ifndef SORVANE_DEM_BUCKET
#define SORVANE_DEM_BUCKET "https://s3.amazonaws.com"
#endif
#ifndef SORVANE_UPDATE_BASE_URL
#define SORVANE_UPDATE_BASE_URL ""
#endif

namespace sorvane {

namespace {

// The origin of a setting, "" for an empty one, nullopt for a refused one.
std::optional<std::string> origin_setting(std::string_view value) {
    if (value.empty()) return std::string();
    return http::normal_origin(value);
}

std::string build_origin(const char* value, const char* name) {
    auto origin = origin_setting(value);
    if (!origin) {
        write_error_log("app.config", std::string("Ungültige Server-Adresse in der Build-Einstellung ") + name, value);
        return {};
    }
    return *origin;
}

}  // namespace

OnlineServices default_online_services() {
    OnlineServices s;
    s.dem_origins = {build_origin(SORVANE_DEM_TILE_SERVER, "SORVANE_DEM_TILE_SERVER"),
                     build_origin(SORVANE_DEM_BUCKET, "SORVANE_DEM_BUCKET")};
    s.update_base = build_origin(SORVANE_UPDATE_BASE_URL, "SORVANE_UPDATE_BASE_URL");
    return s;
}

void apply_online_overrides(OnlineServices& services, const char* dem_sources, const char* update_base) {
    if (dem_sources) {
        std::string_view all(dem_sources);
        auto comma = all.find(',');
        auto first = origin_setting(all.substr(0, comma));
        // Without a comma the second source is emptied, not kept: "a" gives the pair "a" and "",
        // just as "a," does.
        auto second = comma == std::string_view::npos ? std::optional<std::string>(std::string()) : origin_setting(all.substr(comma + 1));
        // Both sources change together or not at all. One refused part, or a second comma as in
        // "a,b,c", keeps the two earlier origins.
        if (first && second && (comma == std::string_view::npos || all.find(',', comma + 1) == std::string_view::npos)) {
            services.dem_origins = {*first, *second};
        } else {
            write_error_log("app.config", "SORVANE_DEM_SOURCES ignoriert: keine gültigen Server-Adressen", dem_sources);
        }
    }
    if (update_base) {
        if (auto origin = origin_setting(update_base)) services.update_base = *origin;
        else write_error_log("app.config", "SORVANE_UPDATE_BASE_URL ignoriert: keine gültige Server-Adresse", update_base);
    }
}

}  // namespace sorvane
