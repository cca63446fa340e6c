#pragma once
// Unpacking the GPX files of a ZIP archive into a private folder of their own
// (mode 0700, below a base folder), for the GPX import, the browser's
// downloads and the pocket-query import.
//
//   ZipExtraction x = gpx::extract_gpx_from_zip(archive, base);  // throws UserError
//   ... read x.entries ...; then remove x.folder (the caller owns it)
//
// Only entries whose file name ends in ".gpx" are taken; every file is written
// under a sanitized name directly in the folder, so no entry name can reach
// outside it. An entry may unpack to at most 256 MiB, all entries together to
// at most 1 GiB, and an archive may hold at most 10,000 entries. On any
// failure nothing is left on disk.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::gpx {

inline constexpr std::uint64_t kMaxZipEntryBytes = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kMaxZipTotalBytes = std::uint64_t{1} << 30;
inline constexpr std::uint64_t kMaxZipEntries = 10000;

// The caps against archive bombs (tests pass smaller ones).
struct ZipLimits {
    std::uint64_t entry_bytes = kMaxZipEntryBytes;  // unpacked bytes of one GPX entry
    std::uint64_t total_bytes = kMaxZipTotalBytes;  // unpacked bytes of all GPX entries together
    std::uint64_t entries = kMaxZipEntries;         // entries in the archive's directory
};

struct ExtractedGpx {
    std::filesystem::path path;  // the written file
    std::string name;            // the entry's file name as the archive gives it, trimmed
};

struct ZipExtraction {
    std::filesystem::path folder;  // never created when `entries` is empty
    std::vector<ExtractedGpx> entries;
};

// The archive's GPX files, ordered by gpx_entry_less. Failures: UserError with
// "ZIP-Datei konnte nicht geöffnet werden: {}", "Ungültiges ZIP-Archiv: {}",
// "ZIP-Eintrag konnte nicht gelesen werden: {}", "Entpack-Ordner konnte nicht
// erstellt werden: {}", "GPX aus ZIP konnte nicht geschrieben werden: {}",
// "Entpacken fehlgeschlagen: {}", and the limits' texts.
ZipExtraction extract_gpx_from_zip(const std::filesystem::path& archive, const std::filesystem::path& base_folder,
                                   const ZipLimits& limits = {});

// A separate waypoint file by its name: "…-wpts.gpx" or "…_wpts.gpx", ASCII case ignored.
bool is_waypoints_gpx_name(std::string_view name);

// A file name for the disk: the characters " * / : < > ? \ | and control
// characters become "_", blanks and dots at both ends go; nothing left gives
// "download." + extension.
std::string sanitize_download_name(std::string_view name, std::string_view extension);

// Non-waypoint files first, then by name with ASCII letters lower-cased, byte by byte.
bool gpx_entry_less(const ExtractedGpx& a, const ExtractedGpx& b);

}  // namespace sorvane::gpx
