/*
 * Turns database failures at begin, at commit and in the attribute insert into UserError, so the
 * edit commands meet one exception type. The insert opens no transaction itself: when an entry
 * fails, the rows written before it stay until the caller's transaction is settled.
 */
#include "db/caches/edit_support.h"

#include "db/caches/cache_edit_request.h"
#include "util/unicode_text.h"
#include "db/fts/index_errors.h"

#include <fmt/format.h>

namespace sorvane::caches {

std::unique_ptr<db::Transaction> begin_transaction(db::Connection& conn) {
    try {
        return std::make_unique<db::Transaction>(conn);
    } catch (const db::SqliteError& e) {
        throw UserError(fts::transaction_begin_error(e));
    }
}

void commit_transaction(db::Transaction& tx) {
    try {
        tx.commit();
    } catch (const db::SqliteError& e) {
        throw UserError(fts::transaction_commit_error(e));
    }
}

void insert_cache_attributes(db::Connection& conn, std::string_view gc_code,
                             const std::vector<UpdateCacheAttribute>& attributes) {
    // Held in an optional so the statement outlives the try block that prepares it; that block
    // exists to give prepare failures their own text.
    std::optional<db::Statement> st;
    try {
        st.emplace(conn.prepare(
            "INSERT OR REPLACE INTO cache_attributes (gc_code, attribute_id, inc, name) VALUES (?1, ?2, ?3, ?4)"));
    } catch (const db::SqliteError& e) {
        throw UserError(e.what());
    }
    for (const auto& a : attributes) {
        try {
            // SQLite rejects new bindings on a statement still in mid-run.
            st->reset();
            st->bind(1, gc_code).bind(2, a.attribute_id).bind(3, a.inc).bind(4, trim_white_space(a.name));
            st->run();
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format("Attribut #{} konnte nicht gespeichert werden: {}", a.attribute_id, e.what()));
        }
    }
}

}  // namespace sorvane::caches
