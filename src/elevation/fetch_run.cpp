/*
 * Computes heights for requested caches in three phases: select the points and group them by tile,
 * download tiles that have no sound local file, then sample tile by tile and write the values. The
 * state lock is held only during the selection and each tile's write, so the active collection can
 * change in between; its path is pinned at selection and compared before every write. One Counters
 * object passes through the phases and becomes the result. A raised cancel flag ends the run early
 * but still returns the counts, and tiles written by then stay written.
 */
#include "elevation/fetch_run.h"
#include "elevation/elevation_state.h"

#include "core/app.h"
#include "core/record_reader.h"
#include "core/user_error.h"
#include "db/caches/elevation_points.h"
#include "db/caches/field_writes.h"
#include "db/sqlite.h"
#include "elevation/sampling_ahead.h"
#include "elevation/tile_download.h"
#include "elevation/tiles.h"
#include "util/ascii_text.h"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace sorvane::elevation {

namespace {

// Rejects non-finite and out-of-range positions, and the point 0/0, taken as no position. Both
// values must be near zero for that: 0/11 is usable.
bool usable_coordinates(double lat, double lon) {
    if (!std::isfinite(lat) || !std::isfinite(lon)) return false;
    if (std::abs(lat) > 90 || std::abs(lon) > 180) return false;
    return !(std::abs(lat) <= 0.000001 && std::abs(lon) <= 0.000001);
}

// Tallies of one run. The units differ: missing_tiles and downloaded_tiles count tiles, the others
// count caches. first_download_error stays out of the result and only decides at the end whether
// the run throws.
struct Counters {
    uint64_t total_requested = 0, queried = 0, updated = 0, skipped_existing = 0, skipped_invalid = 0;
    uint64_t missing_tiles = 0, downloaded_tiles = 0, failed = 0;
    bool cancelled = false;
    std::optional<std::string> first_download_error;
};

Json result_json(const Counters& c) {
    Json r = Json::object();
    r["totalRequested"] = c.total_requested;
    r["queried"] = c.queried;
    r["updated"] = c.updated;
    r["skippedExisting"] = c.skipped_existing;
    r["skippedInvalid"] = c.skipped_invalid;
    r["missingTiles"] = c.missing_tiles;
    r["downloadedTiles"] = c.downloaded_tiles;
    r["failed"] = c.failed;
    r["cancelled"] = c.cancelled;
    return r;
}

using TileMap = std::map<TileKey, std::vector<TilePoint>>;

// Selection under the lock: the points to compute, grouped by tile.
TileMap select_points(App& app, const FetchElevationsRequest& request, Counters& c, fs::path& pinned, uint64_t& count) {
    auto state = app.state().lock();
    auto& conn = state->require_connection(kNoActiveDb);
    pinned = conn.path();
    std::unordered_set<std::string> wanted;
    // Codes are compared in ASCII upper case. Repeats collapse here, though totalRequested counts
    // the request as given; a code the collection lacks shows up in no other counter.
    for (const auto& code : request.gc_codes) wanted.insert(ascii_upper(code));
    TileMap tiles;
    if (wanted.empty()) return tiles;
    std::optional<caches::ElevationPoints> points;
    try {
        points.emplace(conn);
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Höhen-Zielabfrage fehlgeschlagen: {}", e.what()));
    }
    try {
        while (const auto point = points->next()) {
            if (!wanted.count(ascii_upper(point->gc_code))) continue;
            if (!usable_coordinates(point->lat, point->lon)) {
                ++c.skipped_invalid;
            } else if (point->has_elevation && !request.overwrite) {
                ++c.skipped_existing;
            } else {
                // The points are kept beyond the lock and the reader, so each gets a string of its
                // own for the code.
                tiles[tile_for_point(point->lat, point->lon)].push_back(
                    TilePoint{std::string(point->gc_code), point->lat, point->lon});
                ++count;
            }
        }
    } catch (const db::SqliteError& e) {
        throw UserError(e.what());
    }
    return tiles;
}

// One tile's values in one transaction, into the collection the run started on.
uint64_t write_values(App& app, const fs::path& pinned, const std::vector<std::pair<std::string, double>>& values) {
    auto state = app.state().lock();
    auto& conn = state->require_connection(kNoActiveDb);
    // The connection may have been replaced since the selection. Heights must not go into another
    // collection that happens to hold the same codes, so the run ends here.
    if (conn.path() != pinned) throw UserError(kCollectionSwitched);
    std::optional<db::Transaction> tx;
    try {
        tx.emplace(conn);
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Transaktion konnte nicht gestartet werden: {}", e.what()));
    }
    // Declared after the transaction, so the writer is destroyed before it on every way out.
    std::optional<caches::ElevationWriter> update;
    try {
        update.emplace(conn);
    } catch (const db::SqliteError& e) {
        throw UserError(e.what());
    }
    uint64_t changed = 0;
    for (const auto& [code, value] : values) {
        // Heights from -500 to 9000 inclusive are written; others are passed over and add nothing
        // to the returned count.
        if (!std::isfinite(value) || value < -500 || value > 9000) continue;
        try {
            changed += static_cast<uint64_t>(update->write(code, round_tenth(value)));
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format("Höhe für '{}' konnte nicht gespeichert werden: {}", code, e.what()));
        }
    }
    try {
        tx->commit();
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Transaktion konnte nicht abgeschlossen werden: {}", e.what()));
    }
    return changed;
}

}  // namespace

// What the numbers mean depends on the stage. While "calculating", processed and total are points.
// While "downloading", they are tiles, and updated and failed carry the downloaded and missing
// tiles. A null tile_name becomes JSON null.
void emit_elevation_progress(App& app, const char* stage, const std::string* tile_name, uint64_t processed,
                             uint64_t total, uint64_t updated, uint64_t failed) {
    Json p = Json::object();
    p["stage"] = stage;
    p["tileName"] = tile_name ? Json(*tile_name) : Json(nullptr);
    p["processed"] = processed;
    p["total"] = total;
    p["updated"] = updated;
    p["failed"] = failed;
    try {
        app.host().emit("elevation-fetch-progress", p);
    } catch (...) {
        // A failed send changes nothing of the run.
    }
}

RecordReader fetch_elevations_request_reader() {
    auto spec = std::make_shared<RecordSpec>();
    spec->name = "FetchElevationsRequest";
    spec->fields = {
        FieldSpec{"gcCodes", FieldType::ListString, false, std::nullopt, nullptr},
        FieldSpec{"overwrite", FieldType::Bool, false, Json(false), nullptr},
        FieldSpec{"autoDownloadTiles", FieldType::Bool, false, Json(true), nullptr},
    };
    return record_reader(spec);
}

// Expects the record as the reader above leaves it, with defaults filled in: `at` throws on an
// absent field.
FetchElevationsRequest fetch_elevations_request_from_json(const Json& normal) {
    FetchElevationsRequest r;
    r.gc_codes = normal.at("gcCodes").get<std::vector<std::string>>();
    r.overwrite = normal.at("overwrite").get<bool>();
    r.auto_download_tiles = normal.at("autoDownloadTiles").get<bool>();
    return r;
}

Json fetch_elevations(App& app, const FetchElevationsRequest& request) {
    auto& cancel = app.subsystem<ElevationFetchState>().cancel;
    // Clears a cancel left over from earlier work, which would otherwise stop this run at once.
    cancel.store(false);
    const fs::path folder = tile_folder(app.data_dir());
    Counters c;
    c.total_requested = request.gc_codes.size();
    fs::path pinned;
    uint64_t n_points = 0;
    TileMap tiles = select_points(app, request, c, pinned, n_points);

    emit_elevation_progress(app, "calculating", nullptr, 0, n_points, 0, 0);
    // Nothing to compute: the event above has already reported a total of 0, and no tile is looked
    // for or downloaded.
    if (n_points == 0) return result_json(c);

    std::vector<TileKey> missing;
    for (const auto& [key, points] : tiles)
        if (!find_sound_local_tile(folder, key)) missing.push_back(key);

    if (request.auto_download_tiles && !missing.empty()) {
        TileSources sources{app.online().dem_origins, app.online().dem_timeout};
        auto client = make_tile_client(sources, cancel);
        for (size_t i = 0; i < missing.size(); ++i) {
            if (cancel.load()) {
                c.cancelled = true;
                break;
            }
            std::string name = tile_name(missing[i]);
            emit_elevation_progress(app, "downloading", &name, i, missing.size(), c.downloaded_tiles, c.missing_tiles);
            // A tile that fails to download does not end the run. Its points are counted as failed
            // later, when sampling finds no local file.
            auto got = download_tile(*client, sources, folder, missing[i]);
            switch (got.status) {
                case TileDownload::Status::Stored: ++c.downloaded_tiles; break;
                case TileDownload::Status::NotAvailable:
                case TileDownload::Status::Cancelled: ++c.missing_tiles; break;
                case TileDownload::Status::Failed:
                    ++c.missing_tiles;
                    // Only the first error is kept; later ones still raise missing_tiles.
                    if (!c.first_download_error) c.first_download_error = got.error;
                    break;
            }
            if (got.status == TileDownload::Status::Cancelled) {
                c.cancelled = true;
                break;
            }
        }
    }

    std::vector<SamplingAhead::Job> jobs;
    jobs.reserve(tiles.size());
    // The jobs point into `tiles`, which must stay unchanged while `ahead` lives. As `ahead` is
    // declared later, it is destroyed first and waits for its threads before the points go.
    for (const auto& [key, points] : tiles) jobs.push_back({key, &points});
    SamplingAhead ahead(folder, std::move(jobs));
    while (!ahead.done()) {
        // A cancel during the downloads skips sampling altogether, even for tiles already on disk.
        if (c.cancelled || cancel.load()) {
            c.cancelled = true;
            break;
        }
        SamplingAhead::Tile tile = ahead.next();
        const std::string name = tile_name(tile.key);
        const uint64_t n = tile.points->size();
        if (!tile.local) {
            // With downloads on, the missing tile was already counted in the download loop;
            // counting it here too would double it.
            if (!request.auto_download_tiles) ++c.missing_tiles;
            c.failed += n;
        } else if (tile.sampled.tile_broken) {
            c.failed += n;
            // Counted; gone, so that the next run fetches it afresh.
            std::error_code ec;
            fs::remove(*tile.local, ec);
        } else {
            // Locks, writes and commits for this tile alone. A throw from here ends the run but
            // leaves the earlier tiles' heights stored.
            if (!tile.sampled.values.empty()) c.updated += write_values(app, pinned, tile.sampled.values);
            c.failed += tile.sampled.failed;
        }
        c.queried += n;
        emit_elevation_progress(app, "calculating", &name, c.queried, n_points, c.updated, c.failed);
    }

    // A download error becomes the run's failure only if no height was written. With two failed
    // tiles and one local tile that gave five heights, the result is returned and the error text
    // dropped.
    if (c.updated == 0 && !c.cancelled && c.first_download_error) throw UserError(*c.first_download_error);
    return result_json(c);
}

}  // namespace sorvane::elevation
