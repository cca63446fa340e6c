#pragma once
// The rules of the browser's downloads that need no state: which downloads are
// accepted and as what, their display and stored names, the quick-add marker
// and the removal of a handed-over download.
#include "core/online_services.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::browser {

enum class DownloadKind { Gpx, Zip, Csv };

const char* download_kind_extension(DownloadKind kind);  // "gpx", "zip", "csv"
// As the debug log writes it: "Some(Gpx)" ... or "None".
std::string download_kind_log_name(std::optional<DownloadKind> kind);

// The name the user sees: the proposed file name trimmed, else the last
// segment of the URL's path, else "download".
std::string download_display_name(std::string_view proposed_file_name, std::string_view url);

// The kind by the proposed file name's extension, then (for none, "php" and
// "ashx") by the URL: the pocket-query path on the geocaching host, ".gpx",
// ".zip", Project-GC's CSV exports and ".csv". None: the download is refused.
std::optional<DownloadKind> classify_download(const SiteOrigins& sites, std::string_view proposed_file_name,
                                              std::string_view url);

// With its "{ms}_" prefix a stored name must stay below the file system's 255
// bytes: the display name is cut to this many bytes before its extension.
inline constexpr std::size_t kMaxStoredNameBytes = 200;

// The sanitized display name ending in ".{extension}", at most
// kMaxStoredNameBytes bytes, cut on a UTF-8 boundary before the extension.
std::string download_file_name(std::string_view display_name, DownloadKind kind);

// "{ms}_{name}"; when `taken` says that name is in use (a download of the same
// name in the same millisecond), "{ms}_{n}_{name}" with the first free n from 2.
std::string stored_download_name(int64_t unix_ms, const std::string& file_name,
                                 const std::function<bool(const std::string&)>& taken);

// Quick add's one-shot marker: the next GPX, ZIP or CSV download of `tab_id`
// before `deadline` is imported without asking.
struct QuickAddMarker {
    uint64_t tab_id = 0;
    std::chrono::steady_clock::time_point deadline;
    // A cache's quick add: the page's GC code, which the file must hold to be
    // imported unasked. None for a list.
    std::optional<std::string> gc_code;
};
inline constexpr std::chrono::seconds kQuickAddCacheWindow{20};
inline constexpr std::chrono::seconds kQuickAddListWindow{45};

// The marker's answer for a download of `tab_id` at `now`: true consumes it;
// an expired marker is cleared, one of another tab stays.
bool take_quick_add_marker(std::optional<QuickAddMarker>& marker, uint64_t tab_id,
                           std::chrono::steady_clock::time_point now);

// Whether `text` names `gc_code` as a whole word (ASCII case ignored).
bool text_names_gc_code(std::string_view text, std::string_view gc_code);

// Removes `path` (a file, or a folder with its contents) only when it lies
// inside `downloads_dir` after resolving links and ".." and is not the folder
// itself. Anything else, a missing path included, is left alone; never throws.
void remove_download_inside(const std::filesystem::path& downloads_dir, const std::filesystem::path& path);

}  // namespace sorvane::browser
