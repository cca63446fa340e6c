/*
 * Turns the requested paths into one flat list of GPX files and imports them one after another
 * into the open collection. Archives are unpacked first, because their entries join the same list
 * and the order of the whole list matters. Each file is first tried by writing while it is read,
 * and is read completely beforehand only when that is not possible or page data has to be applied.
 * Counts and warnings of all files gather in one summary, which is handed out at the end together
 * with the collection's total.
 */
#include "gpx/gpx_import.h"

#include "db/db_status.h"
#include "db/bulk_write_settings.h"
#include "gpx/gpx_parser.h"
#include "gpx/streamed_write.h"
#include "util/unicode_text.h"
#include "db/caches/upsert/cache_upsert.h"
#include "gpx/zip_extract.h"
#include "core/app.h"
#include "core/app_settings.h"
#include "core/transfer_progress.h"
#include "db/fts/description_drainer.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace sorvane::gpx {
namespace {

namespace fs = std::filesystem;

// The label is what progress events and warnings show; for a file from an archive it reads
// "archive / entry".
struct ImportItem {
    fs::path path;
    std::string label;
    bool is_waypoint_file = false;
};

// Unpacked archives, removed when the import ends, however it ends.
class ExtractionFolders {
public:
    ExtractionFolders() = default;
    // A copy would delete the folders while the original's files are still to be read.
    ExtractionFolders(const ExtractionFolders&) = delete;
    ExtractionFolders& operator=(const ExtractionFolders&) = delete;
    ~ExtractionFolders() {
        for (const fs::path& folder : folders_) {
            // With an error code a failed deletion does not throw, which in a destructor would end
            // the program.
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }
    void remember(fs::path folder) {
        if (!folder.empty()) folders_.push_back(std::move(folder));
    }

private:
    std::vector<fs::path> folders_;
};

// The label goes into messages, so a name that is empty, holds a NUL or is not valid UTF-8 becomes
// "GPX".
std::string path_label(const fs::path& path) {
    std::string label = path.filename().string();
    if (label.empty() || label.find('\0') != std::string::npos || find_invalid_utf8(label) != std::string::npos)
        return "GPX";
    return label;
}

// Only the extension decides, not the content: "a.ZIP" counts, but a file named just ".zip" has no
// extension and is taken for GPX.
bool is_zip_path(const fs::path& path) { return equals_ignoring_ascii_case(path.extension().string(), ".zip"); }

// The settings an import reads once, before the first file.
struct ImportSettings {
    std::optional<std::string> cacher_name;
    bool scrape_favorite_points = true;
};

ImportSettings read_settings(App& app) {
    // The lock lasts only for this lambda, so it is free again before the first file is imported.
    const AppSettings settings = [&] {
        auto state = app.state().lock();
        return settings_from_config(state->config);
    }();
    ImportSettings result;
    if (settings.cacher_name) {
        const std::string_view name = trim_white_space(*settings.cacher_name);
        // A name of nothing but white space stays unset, just like a missing one.
        if (!name.empty()) result.cacher_name = std::string(name);
    }
    result.scrape_favorite_points = settings.scrape_favorite_points;
    return result;
}

// Good for one run, since run() moves the summary out; the request is held by reference and must
// outlive it.
class GpxImport {
public:
    GpxImport(App& app, const GpxImportRequest& request)
        : app_(app), request_(request), progress_(app, TransferKind::Import) {}

    ImportSummary run() {
        const db::BulkWriteSettings bulk(app_);
        build_items();
        // Valid only after build_items, which fills both members. An archive rules this out even
        // if it holds a single file.
        const bool single_listing = request_.from_browser && !zip_given_ && items_.size() == 1;
        const ImportSettings settings = read_settings(app_);
        std::optional<std::int64_t> page_favorites;
        // Zero points are still a value and are applied; only an absent value leaves the file to
        // import_while_reading.
        if (single_listing && settings.scrape_favorite_points) page_favorites = request_.page_favorite_points;

        for (std::size_t i = 0; i < items_.size(); ++i) import_item(i, settings, page_favorites);
        finish();
        return std::move(summary_);
    }

private:
    void build_items() {
        for (const std::string& text : request_.paths) {
            const fs::path path(text);
            const std::string label = path_label(path);
            if (!is_zip_path(path)) {
                items_.push_back({path, label, is_waypoints_gpx_name(label)});
                continue;
            }
            // Set before unpacking, so an archive that fails counts too: a broken archive plus one
            // GPX file is not a single listing.
            zip_given_ = true;
            progress_.step("extracting", 0, 0, label);
            try {
                ZipExtraction extraction = extract_gpx_from_zip(path, request_.extraction_base);
                // The entries lie in this folder, so it has to stay until the last item is read.
                folders_.remember(extraction.folder);
                if (extraction.entries.empty())
                    summary_.warnings.push_back(fmt::format("{}: Keine GPX-Dateien im ZIP-Archiv gefunden.", label));
                for (ExtractedGpx& entry : extraction.entries)
                    items_.push_back({entry.path, fmt::format("{} / {}", label, entry.name),
                                      is_waypoints_gpx_name(entry.name)});
            } catch (const UserError& e) {
                summary_.warnings.push_back(fmt::format("{}: {}", label, e.what()));
            }
        }
        // Waypoint files go last, otherwise in the given order: W1, A, W2, B becomes A, B, W1, W2.
        std::stable_sort(items_.begin(), items_.end(), [](const ImportItem& a, const ImportItem& b) {
            return !a.is_waypoint_file && b.is_waypoint_file;
        });
    }

    void import_item(std::size_t index, const ImportSettings& settings,
                     const std::optional<std::int64_t>& page_favorites) {
        const ImportItem& item = items_[index];
        const std::uint64_t number = index + 1, total = items_.size();
        progress_.step("parsing", 0, 0, item.label, number, total);
        const auto on_saving = [&](std::size_t done, std::size_t all) {
            progress_.step("saving", done, all, item.label, number, total);
        };
        // Page data needs the whole file's count of caches first.
        if (!page_favorites && import_while_reading(item, settings, on_saving)) return;

        GpxReadResult records;
        // A read error costs only this file, which is then missing from files_processed; other
        // exceptions end the import.
        try {
            records = read_gpx_file(item.path, settings.cacher_name);
        } catch (const GpxReadError& e) {
            warn_of(item, e);
            return;
        }
        if (page_favorites && records.caches.size() == 1) apply_page_favorites(records.caches.front(), *page_favorites);

        const std::size_t cache_count = records.caches.size();
        // Taken only after the file is read, then held for both writes, so caches and waypoints go
        // in under one lock.
        auto state = app_.state().lock();
        if (!records.caches.empty()) {
            CacheWriteResult written = write_imported_caches(
                state->connection.get(), records.caches, [&](std::size_t done) { on_saving(done, cache_count); });
            add_caches(written);
        }
        write_waypoints(*state, records.waypoints, cache_count, on_saving);
        summary_.skipped += records.skipped;
        ++summary_.files_processed;
    }

    // The file read on another thread while its caches are written. False
    // when it has to be read whole first (nothing of it was kept).
    template <class OnSaving>
    bool import_while_reading(const ImportItem& item, const ImportSettings& settings, const OnSaving& on_saving) {
        // Held until this function returns; on false it is therefore free again when import_item
        // locks for itself.
        auto state = app_.state().lock();
        if (!state->connection) return false;  // only a file with caches fails then
        std::optional<StreamedFileWrite> written;
        try {
            written = write_while_reading(*state->connection, item.path, settings.cacher_name, on_saving);
        } catch (const GpxReadError& e) {
            warn_of(item, e);
            // True means dealt with: false would make import_item read the file again and could
            // warn twice.
            return true;
        }
        // Leaves before any total is added, so the second reading does not count records twice.
        if (!written) return false;
        add_caches(written->caches);
        write_waypoints(*state, written->waypoints, written->cache_count, on_saving);
        summary_.skipped += written->skipped;
        ++summary_.files_processed;
        return true;
    }

    void add_caches(CacheWriteResult& written) {
        summary_.imported += written.counts.imported;
        summary_.updated += written.counts.updated;
        summary_.logs_imported += written.counts.logs_imported;
        summary_.logs_updated += written.counts.logs_updated;
        append_warnings(written.warnings);
    }

    template <class OnSaving>
    void write_waypoints(AppStateInner& state, const std::vector<GpxWaypoint>& waypoints, std::size_t cache_count,
                         const OnSaving& on_saving) {
        if (waypoints.empty()) return;
        // Waypoints have no progress of their own: after 40 caches this reports 40 of 40.
        on_saving(cache_count, cache_count);
        WaypointWriteResult written = write_imported_waypoints(state.connection.get(), waypoints);
        summary_.waypoints_imported += written.imported;
        summary_.waypoints_updated += written.updated;
        append_warnings(written.warnings);
    }

    // Without a code from the page the points go to the file's only cache; with a different code
    // they are dropped.
    void apply_page_favorites(GpxCache& cache, std::int64_t points) const {
        const auto& code = request_.page_favorite_gc_code;
        if (!code || equals_ignoring_ascii_case(*code, cache.gc_code)) cache.favorite_points = points;
    }

    // The final count; the descriptions the files queued are indexed in the background.
    void finish() {
        // One lock covers both calls, and the count is of the whole collection, not just of this
        // import.
        auto state = app_.state().lock();
        fts::description_drainer(app_).start_if_pending(*state);
        summary_.total_in_db = db::count_caches(*state);
    }

    // Of several files, the warning says which one failed (as the archives' warnings do).
    void warn_of(const ImportItem& item, const GpxReadError& error) {
        summary_.warnings.push_back(fmt::format("{}: {}", item.label, error.what()));
    }

    void append_warnings(std::vector<std::string>& warnings) {
        for (std::string& warning : warnings) summary_.warnings.push_back(std::move(warning));
    }

    App& app_;
    const GpxImportRequest& request_;
    TransferProgressEmitter progress_;
    // Destroyed with this object, so the folders also go when run() throws.
    ExtractionFolders folders_;
    std::vector<ImportItem> items_;
    bool zip_given_ = false;
    ImportSummary summary_;
};

}  // namespace

// Throws a filesystem_error when the system has no usable temporary directory.
fs::path GpxImportRequest::default_extraction_base() { return fs::temp_directory_path() / "sorvane-zip-import"; }

// The temporary importer dies before the caller continues, so the unpacked files are no longer
// available then.
ImportSummary import_gpx_files(App& app, const GpxImportRequest& request) { return GpxImport(app, request).run(); }

}  // namespace sorvane::gpx
