/*
 * Writes an edit of one cache and answers with the resulting record. write_cache_update normalises
 * and checks the input, then in one transaction reads the stored coordinates, works out the
 * originals to keep, updates the row and, if asked, replaces the attributes. The record is put
 * together from the written values and the facts that the UPDATE returns. update_cache wraps this
 * for the command and turns the result into JSON.
 */
#include "db/caches/cache_edit.h"

#include "db/caches/column_reading.h"
#include "db/caches/edit_columns.h"
#include "db/caches/edit_support.h"
#include "db/caches/stored_cache_answer.h"
#include "core/user_error.h"

#include <fmt/format.h>

namespace sorvane::caches {

namespace {

// Numbers the parameters in the order in which run_update binds them: leading columns, orig_lat,
// orig_lon, trailing columns, then the code. With 5 leading columns, orig_lat would be ?6 and
// orig_lon ?7. A change of order here needs the same change there.
std::string update_statement() {
    std::string sql = "UPDATE caches SET ";
    int n = 1;
    auto assign = [&](const char* column) {
        sql += fmt::format("{}{} = ?{}", n > 1 ? ", " : "", column, n);
        ++n;
    };
    for (const char* c : kLeadingEditColumns) assign(c);
    assign("orig_lat");
    assign("orig_lon");
    for (const char* c : kTrailingEditColumns) assign(c);
    // After the last assign, n is already the next free number, which the code in the condition
    // takes.
    return sql + fmt::format(" WHERE gc_code = ?{}", n) + kStoredRowReturning;
}

// None when no cache has this exact code. A read error of an existing cache
// fails the update rather than clearing its stored originals.
std::optional<StoredCoords> read_stored_coords(db::Connection& conn, const std::string& code) {
    try {
        auto st = conn.prepare("SELECT lat, lon, orig_lat, orig_lon FROM caches WHERE gc_code = ?1");
        st.bind(1, code);
        if (!st.step()) return std::nullopt;
        return StoredCoords{read_real(st, 0), read_real(st, 1), read_opt_real(st, 2), read_opt_real(st, 3)};
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Cache '{}' konnte nicht aktualisiert werden: {}", code, e.what()));
    }
}

std::optional<StoredRowFacts> run_update(db::Connection& conn, const UpdateGeocache& v, const OriginalCoords& orig) {
    try {
        static const std::string sql = update_statement();
        auto st = conn.prepare(sql);
        // The bind helpers return the next free parameter number, so the column lists can grow
        // without any number being changed here.
        int next = bind_leading_edit_columns(st, 1, v);
        st.bind(next++, orig.lat);
        st.bind(next++, orig.lon);
        next = bind_trailing_edit_columns(st, next, v);
        st.bind(next, v.gc_code);
        // The UPDATE returns a row for a cache it changed, so no row means that none has this
        // code.
        if (!st.step()) return std::nullopt;
        auto facts = read_stored_row_facts(st);
        // The facts are read before this loop because a further step gives up the current row;
        // stepping on to the end then completes the statement.
        while (st.step()) {
        }
        return facts;
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Cache '{}' konnte nicht aktualisiert werden: {}", v.gc_code, e.what()));
    }
}

// Needs v.attributes to be set. Old rows go first, so an attribute missing from the new list
// disappears.
void replace_attributes(db::Connection& conn, const UpdateGeocache& v) {
    try {
        conn.prepare("DELETE FROM cache_attributes WHERE gc_code = ?1").bind(1, v.gc_code).run();
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Attribute konnten nicht aktualisiert werden: {}", e.what()));
    }
    insert_cache_attributes(conn, v.gc_code, *v.attributes);
}

}  // namespace

WrittenCache write_cache_update(db::Connection& conn, const UpdateGeocache& data) {
    UpdateGeocache v = edit_values(data);
    // Both checks run before the transaction begins, so refused input never touches the database.
    if (v.name.empty()) throw UserError(kEmptyCacheName);
    if (!coordinates_valid(v.lat, v.lon)) throw UserError(kInvalidCoordinates);

    auto tx = begin_transaction(conn);
    // Read inside the transaction, so the originals are derived from the same state that the
    // update overwrites. An unknown code gives none here and is reported only after the update.
    auto orig = original_coords_to_write(read_stored_coords(conn, v.gc_code), v.has_corrected_coords, v.lat, v.lon);
    auto facts = run_update(conn, v, orig);
    if (!facts) throw UserError(fmt::format("Cache '{}' wurde nicht gefunden.", v.gc_code));
    // Absent attributes leave the stored ones as they are; a present but empty list removes them
    // all.
    if (v.attributes) replace_attributes(conn, v);
    commit_transaction(*tx);
    return {v.gc_code, record_from_written_values(v.gc_code, v, orig, *facts)};
}

Json update_cache(AppStateInner& state, const UpdateGeocache& data) {
    auto& conn = state.require_connection(kNoActiveDb);
    const WrittenCache written = write_cache_update(conn, data);
    return answer_stored_cache(conn, written.gc_code, "Aktualisierter Cache konnte nicht geladen werden: {}", "cache.update",
                               written.record);
}

}  // namespace sorvane::caches
