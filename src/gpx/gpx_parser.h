#pragma once
// Reads one GPX file (1.0 or 1.1, with or without the geocache and GSAK
// extensions, cache files as well as waypoint files) into records. Touches no
// database and no shared state; safe to call from any thread.
//
//   GpxReadResult result = gpx::read_gpx_file(path, cacher_name);  // throws GpxReadError
#include "gpx/gpx_records.h"
#include "core/user_error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace sorvane::gpx {

// A file that cannot be read or is not XML. what() is the German text for the
// user, "Datei '…' konnte nicht gelesen werden: …" or "Ungültiges GPX/XML-Format: …".
struct GpxReadError : UserError {
    using UserError::UserError;
};

// Larger files are refused before they are read: the whole file and its tree
// are held in memory at once.
inline constexpr std::uint64_t kMaxGpxFileBytes = std::uint64_t{512} * 1024 * 1024;

// `cacher_name` is the user's own name on the geocaching site (trimmed here;
// empty counts as none): it finds the user's own found logs.
GpxReadResult read_gpx_file(const std::filesystem::path& path, const std::optional<std::string>& cacher_name);

// The same for a GPX text in memory (taken over and parsed in place). Throws
// GpxReadError with "Ungültiges GPX/XML-Format: …" also for text that is not UTF-8.
GpxReadResult parse_gpx_text(std::string text, const std::optional<std::string>& cacher_name);

}  // namespace sorvane::gpx
