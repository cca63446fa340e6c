/*
 * Reads and writes config.json. Reading goes from read_config through parse_config to small typed
 * helpers, each of which throws ConfigError on a wrong type or range; read_config catches that and
 * falls back to the defaults as a whole, so no partly filled configuration gets out. Writing goes
 * from serialize_config to write_config_file, which replaces the old file only once the new text
 * is completely on disk. A new field needs a branch in parse_config and an assignment in
 * serialize_config under the same key.
 */
#include "core/config.h"

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace sorvane {

namespace {

struct ConfigError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns a reference into obj, so the result must not outlive it.
const Json& need(const Json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) throw ConfigError(std::string("missing ") + key);
    return *it;
}

bool as_bool(const Json& v) {
    if (!v.is_boolean()) throw ConfigError("not a boolean");
    return v.get<bool>();
}

std::string as_string(const Json& v) {
    if (!v.is_string()) throw ConfigError("not a string");
    return v.get<std::string>();
}

// The JSON parser stores non-negative integers as unsigned and negative ones as signed, hence two
// paths. The unsigned path compares before casting, so a value above the int64_t range cannot wrap
// to a negative. It does not test min, so min must be zero or less. With the limits of a uint32_t,
// 4294967296 fails in the first path and -1 in the second; 1.0 is refused as not an integer.
int64_t as_integer(const Json& v, int64_t min, int64_t max) {
    if (!v.is_number_integer()) throw ConfigError("not an integer");
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(max)) throw ConfigError("out of range");
        return static_cast<int64_t>(v.get<uint64_t>());
    }
    int64_t x = v.get<int64_t>();
    if (x < min || x > max) throw ConfigError("out of range");
    return x;
}

std::optional<double> as_opt_number(const Json& v) {
    if (v.is_null()) return std::nullopt;
    if (!v.is_number()) throw ConfigError("not a number");
    return v.get<double>();
}

WindowState read_window_state(const Json& v) {
    if (!v.is_object()) throw ConfigError("window_state not an object");
    WindowState w;
    w.x = static_cast<int32_t>(as_integer(need(v, "x"), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    w.y = static_cast<int32_t>(as_integer(need(v, "y"), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    w.width = static_cast<uint32_t>(as_integer(need(v, "width"), 0, std::numeric_limits<uint32_t>::max()));
    w.height = static_cast<uint32_t>(as_integer(need(v, "height"), 0, std::numeric_limits<uint32_t>::max()));
    w.maximized = as_bool(need(v, "maximized"));
    // The one member that may be missing; it then stays false, while a missing x or width refuses
    // the whole configuration.
    if (auto it = v.find("fullscreen"); it != v.end()) w.fullscreen = as_bool(*it);
    return w;
}

SavedFilter read_saved_filter(const Json& v) {
    if (!v.is_object()) throw ConfigError("saved filter not an object");
    return SavedFilter{as_string(need(v, "id")), as_string(need(v, "name")), need(v, "filter")};
}

// Objects inside a filter are written with their members sorted by name.
nlohmann::json sorted_copy(const Json& v) { return nlohmann::json::parse(v.dump()); }

// Going through nlohmann::json, whose objects are ordered by key, sorts nested objects too:
// {"b":1,"a":2} is written as {"a":2,"b":1}. Array order is kept.
Json filter_json(const Json& filter) { return Json::parse(sorted_copy(filter).dump()); }

}  // namespace

// Keys missing from the text keep the defaults of PersistedConfig, and unknown keys are skipped
// without error. Null means empty for active_db, cacher_name, the two coordinates and
// window_state; for the other known keys it is a type error. Coordinates are checked only for
// being numbers here; settings_from_config applies the range.
PersistedConfig parse_config(std::string_view text) {
    Json root;
    try {
        root = parse_json_strict(text);
    } catch (const JsonSyntaxError& e) {
        throw ConfigError(e.what());
    }
    if (!root.is_object()) throw ConfigError("not an object");
    PersistedConfig c;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        if (k == "active_db") {
            if (!v.is_null()) c.active_db = std::filesystem::path(as_string(v));
        } else if (k == "recent_dbs") {
            if (!v.is_array()) throw ConfigError("recent_dbs not an array");
            for (const auto& e : v) c.recent_dbs.push_back(as_string(e));
        } else if (k == "language") {
            c.language = as_string(v);
        } else if (k == "theme") {
            c.theme = as_string(v);
        } else if (k == "check_for_updates") {
            c.check_for_updates = as_bool(v);
        } else if (k == "listing_browser") {
            c.listing_browser = as_string(v);
        } else if (k == "lab_cache_finds") {
            c.lab_cache_finds = static_cast<uint32_t>(as_integer(v, 0, std::numeric_limits<uint32_t>::max()));
        } else if (k == "cacher_name") {
            if (!v.is_null()) c.cacher_name = as_string(v);
        } else if (k == "home_lat") {
            c.home_lat = as_opt_number(v);
        } else if (k == "home_lon") {
            c.home_lon = as_opt_number(v);
        } else if (k == "gc_profile_sync_dismissed_name") {
            c.gc_profile_sync_dismissed_name = as_bool(v);
        } else if (k == "gc_profile_sync_dismissed_home") {
            c.gc_profile_sync_dismissed_home = as_bool(v);
        } else if (k == "scrape_favorite_points") {
            c.scrape_favorite_points = as_bool(v);
        } else if (k == "scrape_personal_note") {
            c.scrape_personal_note = as_bool(v);
        } else if (k == "window_state") {
            if (!v.is_null()) c.window_state = read_window_state(v);
        } else if (k == "saved_filters") {
            if (!v.is_array()) throw ConfigError("saved_filters not an array");
            for (const auto& e : v) c.saved_filters.push_back(read_saved_filter(e));
        }
    }
    return c;
}

PersistedConfig read_config(const std::filesystem::path& path, bool* was_invalid) {
    if (was_invalid) *was_invalid = false;
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives the defaults with was_invalid still false, and so does a
    // read error below. Only text that was read and then refused sets the flag.
    if (!in) return {};
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) return {};
    try {
        return parse_config(buf.str());
    } catch (const std::exception&) {
        if (was_invalid) *was_invalid = true;
        return {};
    }
}

std::string serialize_config(const PersistedConfig& c) {
    Json root = Json::object();
    root["active_db"] = c.active_db ? Json(c.active_db->string()) : Json(nullptr);
    root["recent_dbs"] = c.recent_dbs;
    root["language"] = c.language;
    root["theme"] = c.theme;
    root["check_for_updates"] = c.check_for_updates;
    root["listing_browser"] = c.listing_browser;
    root["lab_cache_finds"] = c.lab_cache_finds;
    root["cacher_name"] = c.cacher_name ? Json(*c.cacher_name) : Json(nullptr);
    // Empty and non-finite values both become null, which as_opt_number reads back as an empty
    // optional.
    auto coord = [](const std::optional<double>& d) { return d && std::isfinite(*d) ? Json(*d) : Json(nullptr); };
    root["home_lat"] = coord(c.home_lat);
    root["home_lon"] = coord(c.home_lon);
    root["gc_profile_sync_dismissed_name"] = c.gc_profile_sync_dismissed_name;
    root["gc_profile_sync_dismissed_home"] = c.gc_profile_sync_dismissed_home;
    root["scrape_favorite_points"] = c.scrape_favorite_points;
    root["scrape_personal_note"] = c.scrape_personal_note;
    if (c.window_state) {
        const auto& w = *c.window_state;
        root["window_state"] = Json{{"x", w.x},           {"y", w.y},
                                    {"width", w.width},   {"height", w.height},
                                    {"maximized", w.maximized}, {"fullscreen", w.fullscreen}};
    } else {
        root["window_state"] = nullptr;
    }
    Json filters = Json::array();
    for (const auto& f : c.saved_filters) filters.push_back(Json{{"id", f.id}, {"name", f.name}, {"filter", filter_json(f.filter)}});
    root["saved_filters"] = filters;
    // Invalid UTF-8 (a path that is not Unicode) is written with U+FFFD.
    return root.dump(2, ' ', false, Json::error_handler_t::replace);
}

bool write_config_file(const std::filesystem::path& path, const PersistedConfig& config) {
    const std::string text = serialize_config(config);
    // Written beside the target and renamed over it, so a crash or a full disk
    // never leaves a half-written configuration behind.
    std::string tmp = path.string() + ".tmp-XXXXXX";
    // mkstemp replaces the X characters inside tmp, so from here on tmp holds the real file name
    // for the rename and the unlink. Being in the target's directory keeps the rename within one
    // directory.
    int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < text.size()) {
        // write may take fewer bytes than asked for. If 600 of 1000 are taken, done becomes 600
        // and the next round offers the remaining 400.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    // Flushed before the rename, so that the final name does not come to point at data that has
    // not reached the disk.
    if (ok && ::fsync(fd) != 0) ok = false;
    // Runs even after an earlier failure, so the descriptor is released on each path, and an error
    // reported only at closing still prevents the rename.
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    // After any failure the temporary file is removed and the previous configuration stays in
    // place.
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace sorvane
