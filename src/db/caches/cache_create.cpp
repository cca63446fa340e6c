/*
 * Creates a cache from the editor's values and answers it as JSON. write_new_cache normalizes the
 * code, cleans and checks the values and fills in defaults before it opens the transaction that
 * holds the duplicate check, the row and its attributes. The INSERT text and the binding both
 * follow the leading and trailing edit column lists, so their order must agree.
 */
#include "db/caches/cache_edit.h"
#include "db/caches/edit_columns.h"
#include "db/caches/edit_support.h"
#include "db/caches/stored_cache_answer.h"
#include "core/user_error.h"
#include "util/gc_code.h"

#include <fmt/format.h>

namespace sorvane::caches {

namespace {

constexpr const char* kDefaultCacheType = "Traditional Cache";
// The short-link service of the geocaching site: base address + "/" + code.
constexpr const char* kListingShortLinkBase = "https://coord.info";

// The check runs on the normalized code, so what is tested is exactly what is stored.
std::string code_as_stored(std::string_view sent) {
    std::string code = normalized_gc_code(sent);
    if (!is_storable_gc_code(code)) throw UserError("Ungültiger GC-Code (1–20 Zeichen, nur Buchstaben, Ziffern, '-' oder '_').");
    return code;
}

std::string insert_statement() {
    std::string columns = "gc_code";
    for (const char* c : kLeadingEditColumns) columns += fmt::format(", {}", c);
    for (const char* c : kTrailingEditColumns) columns += fmt::format(", {}", c);
    std::string params;
    const int count = 1 + static_cast<int>(std::size(kLeadingEditColumns) + std::size(kTrailingEditColumns));
    // Each placeholder brings its own ", ", which the literal 0 after it relies on. With two edit
    // columns count is 3, giving "?1, ?2, ?3, " and then "0, 0, datetime('now')".
    for (int i = 1; i <= count; ++i) params += fmt::format("?{}, ", i);
    return fmt::format(
        "INSERT INTO caches ({}, short_description_html, long_description_html, imported_at) VALUES ({}0, 0, "
        "datetime('now')){}",
        columns, params, kStoredRowReturning);
}

// Existence ignoring ASCII case: the stored code is upper-cased, UPPER folds the rows.
bool gc_code_exists(db::Connection& conn, const std::string& code) {
    try {
        // Only the column is folded, so the code passed in must already be upper-case: "GC1ABC"
        // finds a row "gc1abc", but not the other way round.
        auto st = conn.prepare("SELECT 1 FROM caches WHERE UPPER(gc_code) = ?1");
        st.bind(1, code);
        return st.step();
    } catch (const db::SqliteError& e) {
        throw UserError(e.what());
    }
}

StoredRowFacts insert_cache(db::Connection& conn, const std::string& code, const UpdateGeocache& v) {
    try {
        static const std::string sql = insert_statement();
        auto st = conn.prepare(sql);
        st.bind(1, code);
        // The inner call runs first, binding from ?2 since ?1 is the code, and its result is the
        // index where the trailing columns begin.
        bind_trailing_edit_columns(st, bind_leading_edit_columns(st, 2, v), v);
        st.step();  // RETURNING gives exactly one row
        // Read before stepping on, while the statement still stands on the returned row. The loop
        // then runs the statement to its end before the caller commits.
        auto facts = read_stored_row_facts(st);
        while (st.step()) {
        }
        return facts;
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Cache '{}' konnte nicht angelegt werden: {}", code, e.what()));
    }
}

}  // namespace

std::optional<std::string> default_listing_url(const std::optional<std::string>& url, std::string_view code) {
    if (url) return url;
    // Case-sensitive, so it expects the normalized code. A code shorter than two characters simply
    // fails the comparison.
    if (code.substr(0, 2) == "GC") return fmt::format("{}/{}", kListingShortLinkBase, code);
    return std::nullopt;
}

WrittenCache write_new_cache(db::Connection& conn, const UpdateGeocache& data) {
    std::string code = code_as_stored(data.gc_code);
    UpdateGeocache v = edit_values(data);
    // Tested after trimming, so a name of blanks is refused too. These checks come before the
    // transaction, so a refused cache touches no table.
    if (v.name.empty()) throw UserError(kEmptyCacheName);
    if (!coordinates_valid(v.lat, v.lon)) throw UserError(kInvalidCoordinates);
    if (v.cache_type.empty()) v.cache_type = kDefaultCacheType;
    // edit_values has turned a blank url into none, so a blank one gets the default as well.
    v.url = default_listing_url(v.url, code);

    auto tx = begin_transaction(conn);
    if (gc_code_exists(conn, code))
        throw UserError(fmt::format("Ein Cache mit dem Code '{}' existiert bereits in dieser Datenbank.", code));
    auto facts = insert_cache(conn, code, v);
    // No list and an empty list mean the same here, as a new cache has no stored attributes to
    // keep.
    if (v.attributes && !v.attributes->empty()) insert_cache_attributes(conn, code, *v.attributes);
    commit_transaction(*tx);
    CacheRecord record = record_from_written_values(code, v, OriginalCoords{}, facts);
    return {std::move(code), std::move(record)};
}

Json create_cache(AppStateInner& state, const UpdateGeocache& data) {
    auto& conn = state.require_connection(kNoActiveDb);
    const WrittenCache written = write_new_cache(conn, data);
    // The write is already committed, so a failure while answering leaves the new cache in the
    // database.
    return answer_stored_cache(conn, written.gc_code, "Neu angelegter Cache konnte nicht geladen werden: {}", "cache.create",
                               written.record);
}

}  // namespace sorvane::caches
