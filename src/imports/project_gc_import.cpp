#include "imports/project_gc_import.h"

#include "core/app.h"
#include "core/transfer_progress.h"
#include "core/user_error.h"
#include "db/db_status.h"
#include "gpx/text.h"
#include "imports/project_gc_csv.h"
#include "util/bounded_file.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <optional>
#include <set>
#include <unordered_map>

namespace sorvane::imports {
namespace {

struct Counts {
    std::set<std::int64_t> matched, updated;
    std::uint64_t fp = 0, archived = 0, disabled = 0, found = 0, not_in_db = 0;
};

struct StoredCache {
    std::int64_t id = 0;
    std::optional<std::int64_t> favorite_points;
    bool available = false, archived = false, found = false;
};

template <class Step>
auto or_fail(const char* text, Step&& step) {
    try {
        return step();
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format(fmt::runtime(text), e.what()));
    }
}

class CsvWriter {
public:
    explicit CsvWriter(db::Connection& conn)
        : lookup_(or_fail("CSV-Abfrage fehlgeschlagen: {}", [&] {
              return conn.prepare("SELECT id, favorite_points, available, archived, found FROM caches WHERE gc_code = ?1");
          })),
          by_id_(or_fail("CSV-Abfrage fehlgeschlagen: {}", [&] {
              return conn.prepare("SELECT id, favorite_points, available, archived, found FROM caches WHERE id = ?1");
          })),
          update_(or_fail("CSV-Update fehlgeschlagen: {}", [&] {
              return conn.prepare(
                  "UPDATE caches SET favorite_points = ?1, available = ?2, archived = ?3, found = ?4 WHERE id = ?5");
          })) {
        // Codes stored in another letter case, read once; the row of lowest id
        // answers, as a scan of the table would meet it first.
        or_fail("CSV-Abfrage fehlgeschlagen: {}", [&] {
            db::Statement variants =
                conn.prepare("SELECT id, gc_code FROM caches WHERE gc_code <> UPPER(gc_code) ORDER BY id");
            while (variants.step()) case_variants_.emplace(gpx::ascii_upper(variants.get_text(1)), variants.get_int(0));
        });
    }

    void write(const ProjectGcCsvRow& row, Counts& counts) {
        const std::optional<StoredCache> stored = find(row.gc_code);
        if (!stored) {
            ++counts.not_in_db;
            return;
        }
        counts.matched.insert(stored->id);
        StoredCache next = *stored;
        bool changed = false;
        if (row.favorite_points && next.favorite_points != row.favorite_points) {
            next.favorite_points = row.favorite_points;
            ++counts.fp;
            changed = true;
        }
        if (row.archived && (next.available || !next.archived)) {
            next.archived = true;
            next.available = false;
            ++counts.archived;
            changed = true;
        } else if (!row.archived && row.disabled && (next.available || next.archived)) {
            // Kept as the rule stands: a disabled mark also takes an archived cache off archived.
            next.archived = false;
            next.available = false;
            ++counts.disabled;
            changed = true;
        }
        if (row.found && !next.found) {
            next.found = true;
            ++counts.found;
            changed = true;
        }
        if (!changed) return;
        try {
            update_.reset();
            update_.bind(1, next.favorite_points).bind(2, next.available).bind(3, next.archived);
            update_.bind(4, next.found).bind(5, next.id).run();
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format("Fehler beim Aktualisieren von {}: {}", row.gc_code, e.what()));
        }
        counts.updated.insert(next.id);
    }

private:
    // Any letter case matches; a code stored in upper case comes first.
    std::optional<StoredCache> find(const std::string& code) {
        try {
            if (auto exact = read_one(lookup_, [&](db::Statement& s) { s.bind(1, code); })) return exact;
            const auto variant = case_variants_.find(code);
            if (variant == case_variants_.end()) return std::nullopt;
            return read_one(by_id_, [&](db::Statement& s) { s.bind(1, variant->second); });
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format("Fehler beim Prüfen von {}: {}", code, e.what()));
        }
    }

    template <class Bind>
    static std::optional<StoredCache> read_one(db::Statement& s, Bind&& bind) {
        s.reset();
        bind(s);
        if (!s.step()) return std::nullopt;
        StoredCache c{s.get_int(0), s.get_opt_int(1), s.get_int(2) != 0, s.get_int(3) != 0, s.get_int(4) != 0};
        s.reset();
        return c;
    }

    db::Statement lookup_, by_id_, update_;
    std::unordered_map<std::string, std::int64_t> case_variants_;
};

std::string csv_label(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && is_valid_utf8(name) ? name : "Project-GC CSV";
}

}  // namespace

Json import_project_gc_csv(App& app, const std::filesystem::path& path) {
    const std::string label = csv_label(path);
    TransferProgressEmitter progress(app, TransferKind::Import);
    progress.step("reading", 0, 0, label);
    std::string bytes;
    try {
        bytes = read_bounded_regular_file(path);
    } catch (const BoundedFileError& e) {
        throw UserError(fmt::format("CSV-Datei konnte nicht gelesen werden: {}", e.what()));
    }
    const ProjectGcCsvRead read = read_project_gc_csv(bytes);
    bytes.clear();

    const std::uint64_t rows = read.rows.size();
    auto state = app.state().lock();
    progress.step("saving", 0, rows, label);
    db::Connection& conn = state->require_connection(kNoActiveDbLong);
    Counts counts;
    {
        std::optional<db::Transaction> transaction;
        or_fail("CSV-Transaktion fehlgeschlagen: {}", [&] { transaction.emplace(conn, "BEGIN DEFERRED"); });
        {
            CsvWriter writer(conn);
            for (const ProjectGcCsvRow& row : read.rows) writer.write(row, counts);
        }
        or_fail("CSV-Transaktion konnte nicht gespeichert werden: {}", [&] { transaction->commit(); });
    }
    const std::uint64_t total = db::count_caches(*state);
    progress.step("saving", rows, rows, label);

    Json summary = Json::object();
    summary["filesProcessed"] = 1;
    summary["rowsRead"] = rows;
    summary["matchedInDb"] = counts.matched.size();
    summary["updated"] = counts.updated.size();
    summary["fpUpdated"] = counts.fp;
    summary["archivedUpdated"] = counts.archived;
    summary["disabledUpdated"] = counts.disabled;
    summary["foundUpdated"] = counts.found;
    summary["notInDb"] = counts.not_in_db;
    summary["skipped"] = read.skipped;
    summary["totalInDb"] = total;
    summary["warnings"] = read.warnings;
    return summary;
}

}  // namespace sorvane::imports
