#pragma once
// The frame every cache export grows from: the empty-list check, loading the
// requested caches completely from the state they had under the AppState
// lock (progress "loading"),
// the default extension, the stage "writing", the writer (without the lock)
// and the ExportResult. Failures are answered only, never logged; an
// unexpected exception answers "Export-Task fehlgeschlagen: {}".
#include "core/command.h"
#include "db/caches/full_caches.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {
class App;
class TransferProgressEmitter;
}

namespace sorvane::exports {

// One cache as the writers see it: the record, its attributes (applying ones
// first, each group by name), logs (newest first) and waypoints (by code).
using ExportCache = caches::FullCache;

struct ExportCounts {
    uint64_t waypoints = 0;
    uint64_t logs = 0;
};

// What a writer gets: the loaded caches, the final path, the command's arguments.
struct ExportJob {
    const std::vector<ExportCache>& caches;
    const std::filesystem::path& path;
    const CommandCall& call;
};

using CacheWriter = std::function<ExportCounts(const ExportJob&)>;

struct CacheExport {
    std::string label;
    std::string default_extension;
    CacheWriter write;
};

// Runs one cache export; answers the ExportResult object or throws UserError.
Json run_cache_export(CommandCall& call, const CacheExport& format);
// As run_cache_export, for a path whose default extension was already added
// (the KML export's label depends on the extension).
Json run_cache_export_at(CommandCall& call, const std::filesystem::path& path, const CacheExport& format);

// Loads the codes in order (each as often as it is listed) with the batched
// loader. The lock is held only while the state to read is pinned (a read
// transaction on a connection of the export's own); where no such connection
// opens, the whole read runs on the active connection under the lock. A code
// whose record cannot be loaded is skipped, but counted in the progress.
// Throws "Keine aktive Datenbank geöffnet." without an open collection, and the
// loaders' texts when a found cache's attributes, logs or waypoints fail.
std::vector<ExportCache> load_full_caches(App& app, const std::vector<std::string>& codes,
                                          TransferProgressEmitter& progress, std::string_view label);

// The path with "." and the extension appended when its file name has none (a
// name has one when it holds a dot after its first character).
std::filesystem::path with_default_extension(const std::filesystem::path& path, std::string_view extension);
// The extension as the file name has it, or empty.
std::string extension_of(const std::filesystem::path& path);

// Runs the write, turning an unexpected exception into the frame's answer.
Json answer_export(const std::function<Json()>& work);

// Tests only: called on the export's thread right before a writer starts.
void set_before_writing_hook(std::function<void()> hook);

inline constexpr const char* kNothingToExport = "Keine Caches zum Exportieren vorhanden.";

}  // namespace sorvane::exports
