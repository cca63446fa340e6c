/*
 * Decides from a proposed file name and a URL whether a download is accepted and as which kind,
 * and turns the name into one fit for the disk. The kind sets the extension download_file_name
 * gives the name; stored_download_name then puts the time before it and asks its callback about
 * clashes. The quick-add marker belongs to the caller, so it is changed in place and any locking
 * is left to the caller. Only the removal at the end touches the file system.
 */
#include "browser/download_rules.h"

#include "browser/browser_url.h"
#include "browser/site_origins.h"
#include "util/ascii_text.h"
#include "gpx/zip_extract.h"

#include <cctype>
#include <system_error>

namespace sorvane::browser {

namespace fs = std::filesystem;

namespace {

bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string_view trim_blanks(std::string_view text) {
    const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// The extension after the last ".", none for "..", a leading-dot-only name or no dot.
std::optional<std::string> name_extension(std::string_view name) {
    // Without this line rfind would find the second dot at index 1 and answer an empty extension,
    // which classify_download refuses instead of going on to the URL.
    if (name == "..") return std::nullopt;
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return ascii_lower(name.substr(dot + 1));
}

// The query of an absolute URL without its fragment; empty when it has none.
std::string_view url_query(std::string_view url) {
    const auto hash = url.find('#');
    if (hash != std::string_view::npos) url = url.substr(0, hash);
    const auto mark = url.find('?');
    return mark == std::string_view::npos ? std::string_view() : url.substr(mark + 1);
}

std::optional<DownloadKind> classify_by_url(const SiteOrigins& sites, std::string_view url) {
    const auto parsed = parse_absolute_url(url);
    if (!parsed) return std::nullopt;
    const std::string path = ascii_lower(parsed->path);
    const std::string query = ascii_lower(url_query(parsed->text));
    const std::string gc = geocaching_domain(sites);
    // An empty domain is ruled out first, as it would equal the empty host of a URL without an
    // authority.
    const bool pocket_query = !gc.empty() && (parsed->host == gc || parsed->host == "www." + gc) &&
                              path.find("/pocket/downloadpq.ashx") != std::string::npos;
    const bool pgc_candidate = is_project_gc_host(sites, parsed->text) &&
                               (path.find("csv") != std::string::npos || query.find("csv") != std::string::npos);
    if (ends_with(path, ".gpx")) return DownloadKind::Gpx;
    if (pocket_query || ends_with(path, ".zip")) return DownloadKind::Zip;
    if (pgc_candidate || ends_with(path, ".csv")) return DownloadKind::Csv;
    return std::nullopt;
}

// The longest prefix of `text` of at most `limit` bytes that ends on a UTF-8 boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // text[end] is the first byte to be dropped; while it is a continuation byte (10xxxxxx) the
    // cut moves left. For "aé", bytes 61 C3 A9, and a limit of 2, A9 moves the cut to 1, where C3
    // starts a character, so "a" is left.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

const char* download_kind_extension(DownloadKind kind) {
    switch (kind) {
        case DownloadKind::Gpx: return "gpx";
        case DownloadKind::Zip: return "zip";
        case DownloadKind::Csv: return "csv";
    }
    return "gpx";
}

std::string download_kind_log_name(std::optional<DownloadKind> kind) {
    if (!kind) return "None";
    switch (*kind) {
        case DownloadKind::Gpx: return "Some(Gpx)";
        case DownloadKind::Zip: return "Some(Zip)";
        case DownloadKind::Csv: return "Some(Csv)";
    }
    return "None";
}

std::string download_display_name(std::string_view proposed_file_name, std::string_view url) {
    const std::string_view proposed = trim_blanks(proposed_file_name);
    if (!proposed.empty()) return std::string(proposed);
    if (const auto parsed = parse_absolute_url(url); parsed && !parsed->path.empty() && parsed->path[0] == '/') {
        const std::string_view path = parsed->path;
        const std::string_view segment = trim_blanks(path.substr(path.rfind('/') + 1));
        if (!segment.empty()) return std::string(segment);
    }
    return "download";
}

std::optional<DownloadKind> classify_download(const SiteOrigins& sites, std::string_view proposed_file_name,
                                              std::string_view url) {
    const auto extension = name_extension(proposed_file_name);
    if (extension) {
        if (*extension == "gpx") return DownloadKind::Gpx;
        if (*extension == "zip") return DownloadKind::Zip;
        if (*extension == "csv") return DownloadKind::Csv;
        // Any other extension settles it without a look at the URL: "map.pdf" is refused even when
        // the URL's path ends in ".gpx".
        if (*extension != "php" && *extension != "ashx") return std::nullopt;
    }
    return classify_by_url(sites, url);
}

std::string download_file_name(std::string_view display_name, DownloadKind kind) {
    const std::string extension = download_kind_extension(kind);
    std::string name = gpx::sanitize_download_name(display_name, extension);
    std::string suffix = "." + extension;
    // An extension already there is kept, not doubled: "Tour.GPX" splits into "Tour" and ".GPX",
    // while a plain "Tour" gets ".gpx".
    if (ends_with(ascii_lower(name), suffix)) {
        suffix = name.substr(name.size() - suffix.size());  // the name's own letter case
        name.resize(name.size() - suffix.size());
    }
    // The suffix's bytes come off the limit before the cut, so a four-byte suffix leaves 196 for
    // the stem and the extension survives.
    std::string stem(utf8_prefix(name, kMaxStoredNameBytes - suffix.size()));
    if (stem.empty()) stem = "download";
    return stem + suffix;
}

std::string stored_download_name(int64_t unix_ms, const std::string& file_name,
                                 const std::function<bool(const std::string&)>& taken) {
    const std::string ms = std::to_string(unix_ms < 0 ? 0 : unix_ms);
    std::string name = ms + "_" + file_name;
    // Runs until `taken` answers false; an empty function skips the test. With 5_a.gpx in use, the
    // next tries are 5_2_a.gpx and 5_3_a.gpx.
    for (int n = 2; taken && taken(name); ++n) name = ms + "_" + std::to_string(n) + "_" + file_name;
    return name;
}

bool take_quick_add_marker(std::optional<QuickAddMarker>& marker, uint64_t tab_id,
                           std::chrono::steady_clock::time_point now) {
    if (!marker) return false;
    // Expiry is tested before the tab, so a stale marker goes whichever tab asks; a download
    // exactly at the deadline still counts.
    if (now > marker->deadline) {
        marker.reset();
        return false;
    }
    if (marker->tab_id != tab_id) return false;
    marker.reset();
    return true;
}

bool text_names_gc_code(std::string_view text, std::string_view gc_code) {
    if (gc_code.empty()) return false;
    const std::string haystack = ascii_lower(text), needle = ascii_lower(gc_code);
    const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    // An early hit may be part of a longer code, so the search goes on: for GC12 in "GC123 GC12"
    // the hit at 0 is followed by "3", while the one at 6 ends the text and counts.
    for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
        const bool starts = at == 0 || !word(haystack[at - 1]);
        const bool ends = at + needle.size() == haystack.size() || !word(haystack[at + needle.size()]);
        if (starts && ends) return true;
    }
    return false;
}

void remove_download_inside(const fs::path& downloads_dir, const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec)) || ec) return;
    const fs::path folder = fs::canonical(downloads_dir, ec);
    if (ec) return;
    // Both sides are resolved before the comparison, so a link in the folder that points outside
    // it yields an outside path and nothing is removed.
    const fs::path real = fs::canonical(path, ec);
    if (ec) return;
    auto f = folder.begin();
    auto r = real.begin();
    // Compares whole path components; as plain text, "downloads2" would pass for something inside
    // "downloads".
    for (; f != folder.end(); ++f, ++r)
        if (r == real.end() || *f != *r) return;
    if (r == real.end()) return;  // the folder itself
    if (fs::is_directory(fs::symlink_status(real, ec)))
        fs::remove_all(real, ec);
    else
        fs::remove(real, ec);
}

}  // namespace sorvane::browser
