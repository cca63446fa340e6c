#include "db/caches/upsert/cache_upsert.h"

#include "db/caches/edit_support.h"
#include "db/fts/index_errors.h"
#include "db/caches/upsert/cache_statement.h"
#include "db/caches/upsert/upsert_steps.h"
#include "util/gc_code.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <unordered_map>

namespace sorvane::gpx {
namespace {

constexpr const char* kLogUpsert =
    "INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, finder_id, text, encoded, log_lat, log_lon)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)\n"
    "ON CONFLICT(log_id) DO UPDATE SET gc_code = excluded.gc_code, log_date = excluded.log_date,\n"
    "    log_type = excluded.log_type, finder = excluded.finder, finder_id = excluded.finder_id,\n"
    "    text = excluded.text, encoded = excluded.encoded, log_lat = excluded.log_lat, log_lon = excluded.log_lon\n"
    // A log stored for another cache stays where it is: nothing changes, and
    // only then is its owner looked up for the warning.
    "WHERE cache_logs.gc_code = excluded.gc_code COLLATE NOCASE";

// Moving a stored cache that differs only in letter case to the upper-case key,
// with everything that names it.
constexpr const char* kRenameStatements[] = {
    "UPDATE caches SET gc_code = ?1 WHERE gc_code = ?2",
    "UPDATE cache_logs SET gc_code = ?1 WHERE gc_code = ?2",
    "UPDATE OR REPLACE cache_attributes SET gc_code = ?1 WHERE gc_code = ?2",
    "UPDATE waypoints SET parent_gc_code = ?1 WHERE parent_gc_code = ?2",
};

template <class Step>
void run_or_fail(const Step& step) {
    try {
        step();
    } catch (const db::SqliteError& e) {
        throw UserError(e.what());
    }
}

}  // namespace

void CacheWriteCounts::add(const UpsertOutcome& outcome) {
    ++(outcome.existed ? updated : imported);
    logs_imported += outcome.logs_imported;
    logs_updated += outcome.logs_updated;
}

class CacheUpsert::Statements {
public:
    explicit Statements(db::Connection& conn)
        : conn_(conn),
          insert_new_(upsert::prepare(conn, upsert::new_cache_insert_sql())),
          cache_(upsert::prepare(conn, upsert::cache_upsert_sql())),
          drop_attributes_(upsert::prepare(conn, "DELETE FROM cache_attributes WHERE gc_code = ?1")),
          store_attribute_(upsert::prepare(
              conn, "INSERT OR REPLACE INTO cache_attributes (gc_code, attribute_id, inc, name) VALUES (?1, ?2, ?3, ?4)")),
          log_owner_(upsert::prepare(conn, "SELECT gc_code FROM cache_logs WHERE log_id = ?1")),
          log_(upsert::prepare(conn, kLogUpsert)) {
        // Every parameter is bound again for each row, from the record or the
        // code that outlive the statement's run.
        for (db::Statement* s : {&insert_new_, &cache_, &drop_attributes_, &store_attribute_, &log_}) s->borrow_bound_texts();
        read_case_variants();
        run_or_fail([&] {
            orphan_attributes_possible_ = conn.query_int("SELECT EXISTS (SELECT 1 FROM cache_attributes)").value_or(1) != 0;
        });
    }

    UpsertOutcome upsert(const GpxCache& cache, std::vector<std::string>& warnings) {
        const std::string code = normalized_gc_code(cache.gc_code);
        UpsertOutcome outcome;
        const bool adopted = adopt_case_variant(code);
        const bool inserted = write_cache_row(cache, code);
        outcome.existed = adopted || !inserted;
        // A new cache has no attribute rows unless another tool left rows
        // without their cache; before the first attribute of a collection
        // there can be none.
        if (!cache.attributes.empty()) write_attributes(cache, code, !outcome.existed);
        for (const GpxLog& log : cache.logs) write_log(log, code, outcome, warnings);
        return outcome;
    }

private:
    // Stored codes that are not in upper case, by their upper-case form. Only
    // files written by other tools hold such codes; usually there are none.
    void read_case_variants() {
        run_or_fail([&] {
            db::Statement variants = conn_.prepare("SELECT gc_code FROM caches WHERE gc_code <> UPPER(gc_code)");
            while (variants.step()) {
                std::string stored = variants.get_text(0);
                case_variants_.emplace(normalized_gc_code(stored), std::move(stored));
            }
        });
    }

    // A stored cache whose code differs from `code` only in letter case is the
    // same cache: it takes the upper-case key before the record is merged.
    bool adopt_case_variant(const std::string& code) {
        const auto variant = case_variants_.find(code);
        if (variant == case_variants_.end()) return false;
        run_or_fail([&] {
            for (const char* sql : kRenameStatements) {
                db::Statement rename = conn_.prepare(sql);
                rename.bind(1, code).bind(2, variant->second).run();
            }
        });
        case_variants_.erase(variant);
        return true;
    }

    // Whether the row was inserted (a new cache) rather than updated. A new
    // code takes the plain insert, which writes exactly what the upsert's
    // insert would; a stored one is merged by the upsert.
    bool write_cache_row(const GpxCache& cache, const std::string& code) {
        try {
            const std::string_view now = import_time_.now();
            insert_new_.rewind();
            upsert::bind_cache(insert_new_, cache, code, now);
            if (insert_new_.run() != 0) return true;
            cache_.rewind();
            upsert::bind_cache(cache_, cache, code, now);
            cache_.bind(41, cache.has_cache_data);
            cache_.run();
            return false;
        } catch (const db::SqliteError& e) {
            throw UserError(fts::item_save_error(code, e));
        }
    }

    void write_attributes(const GpxCache& cache, const std::string& code, bool new_cache) {
        run_or_fail([&] {
            if (!new_cache || orphan_attributes_possible_) {
                drop_attributes_.rewind();
                drop_attributes_.bind(1, code).run();
            }
            for (const GpxAttribute& attribute : cache.attributes) {
                store_attribute_.rewind();
                store_attribute_.bind(1, code).bind(2, attribute.attribute_id).bind(3, attribute.inc);
                store_attribute_.bind(4, attribute.name).run();
            }
        });
    }

    void write_log(const GpxLog& log, const std::string& code, UpsertOutcome& outcome,
                   std::vector<std::string>& warnings) {
        std::int64_t changed = 0;
        try {
            log_.rewind();
            log_.bind(1, log.log_id).bind(2, code).bind(3, log.log_date).bind(4, log.log_type).bind(5, log.finder);
            log_.bind(6, log.finder_id).bind(7, log.text).bind(8, log.encoded).bind(9, log.log_lat);
            log_.bind(10, log.log_lon);
            conn_.set_last_insert_rowid(0);
            changed = log_.run();
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format("Fehler beim Speichern von Log '{}': {}", log.log_id, e.what()));
        }
        if (changed == 0) {
            const std::string owner = upsert::lookup_text(log_owner_, log.log_id).value_or("");
            warnings.push_back(fmt::format("Log '{}' gehört zu Cache '{}' und wurde für '{}' nicht übernommen.",
                                           log.log_id, owner, code));
            return;
        }
        ++(conn_.last_insert_rowid() != 0 ? outcome.logs_imported : outcome.logs_updated);
    }

    db::Connection& conn_;
    upsert::ImportTime import_time_;
    db::Statement insert_new_;
    db::Statement cache_;
    db::Statement drop_attributes_;
    db::Statement store_attribute_;
    db::Statement log_owner_;
    db::Statement log_;
    std::unordered_map<std::string, std::string> case_variants_;
    bool orphan_attributes_possible_ = true;
};

CacheUpsert::CacheUpsert(db::Connection& conn) : statements_(std::make_unique<Statements>(conn)) {}
CacheUpsert::~CacheUpsert() = default;

UpsertOutcome CacheUpsert::upsert(const GpxCache& cache, std::vector<std::string>& warnings) {
    return statements_->upsert(cache, warnings);
}

CacheWriteResult write_imported_caches(db::Connection* slot, const std::vector<GpxCache>& caches,
                                       const CacheWriteProgress& on_progress) {
    db::Connection& conn = upsert::require_connection(slot);
    const auto transaction = caches::begin_transaction(conn);
    if (on_progress) on_progress(0);
    CacheUpsert upsert(conn);
    CacheWriteResult result;
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < caches.size(); ++i) {
        result.counts.add(upsert.upsert(caches[i], warnings));
        if (on_progress) on_progress(i + 1);
    }
    caches::commit_transaction(*transaction);
    result.warnings = std::move(warnings);
    return result;
}

}  // namespace sorvane::gpx
