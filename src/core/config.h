#pragma once
// config.json: the stored form of the program's configuration.
#include "util/json.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

struct WindowState {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool maximized = false;
    bool fullscreen = false;
    bool operator==(const WindowState&) const = default;
};

struct SavedFilter {
    std::string id;
    std::string name;
    Json filter;
};

struct PersistedConfig {
    std::optional<std::filesystem::path> active_db;
    std::vector<std::string> recent_dbs;
    std::string language = "de";
    std::string theme = "dark";
    bool check_for_updates = true;
    std::string listing_browser = "internal";
    uint32_t lab_cache_finds = 0;
    std::optional<std::string> cacher_name;
    std::optional<double> home_lat;
    std::optional<double> home_lon;
    bool gc_profile_sync_dismissed_name = false;
    bool gc_profile_sync_dismissed_home = false;
    bool scrape_favorite_points = true;
    bool scrape_personal_note = false;
    std::optional<WindowState> window_state;
    std::vector<SavedFilter> saved_filters;
};

// Never fails: a missing, unreadable or invalid file (one bad member is enough)
// gives the defaults. `was_invalid` is set when a file existed but was refused.
PersistedConfig read_config(const std::filesystem::path& path, bool* was_invalid = nullptr);

// Parses config.json text; throws std::runtime_error when the text is not a valid configuration.
PersistedConfig parse_config(std::string_view text);

// The byte-exact written form (two-blank indentation, no final line break).
std::string serialize_config(const PersistedConfig& config);

// Writes atomically (temporary file beside it, flushed, renamed over). Returns
// false on failure; the caller logs it.
bool write_config_file(const std::filesystem::path& path, const PersistedConfig& config);

}  // namespace sorvane
