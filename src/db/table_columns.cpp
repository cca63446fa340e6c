/*
 * Loads and stores one text value in the `metadata` table of the open collection, under a fixed
 * key. Loading keeps an absent value, which gives nullopt, apart from an unusable one, which
 * throws UserError. Where SQLite fails, both functions rethrow its message as a UserError that
 * names the step.
 */
#include "db/table_columns.h"

#include "db/collection_paths.h"
#include "core/app_state.h"
#include "core/user_error.h"

#include <fmt/format.h>

namespace sorvane::db {

std::optional<std::string> load_table_columns(AppStateInner& state) {
    if (!state.connection) return std::nullopt;
    auto& conn = *state.connection;
    std::optional<Statement> st;
    try {
        st.emplace(conn.prepare("SELECT value FROM metadata WHERE key = 'table_columns'"));
    } catch (const SqliteError& e) {
        throw UserError(fmt::format("Spalteneinstellungen konnten nicht gelesen werden: {}", e.what()));
    }
    try {
        if (!st->step()) return std::nullopt;
    } catch (const SqliteError& e) {
        throw UserError(fmt::format("Spalteneinstellungen konnten nicht geladen werden: {}", e.what()));
    }
    const int type = st->column_type(0);
    if (type != SQLITE_TEXT) {
        // Only text is a layout; another program may have stored something else.
        static constexpr const char* kTypeNames[] = {"", "Integer", "Real", "Text", "Blob", "Null"};
        // SQLite numbers its types from 1 (integer) to 5 (null), hence the empty name at index 0:
        // a blob, type 4, reads "Blob". A row holding NULL also ends here, not as nullopt.
        throw UserError(fmt::format("Spalteneinstellungen ungültig: Invalid column type {} at index: 0, name: value",
                                    kTypeNames[type]));
    }
    std::string text = st->get_text(0);
    // SQLite does not check the encoding of text it stores, so the check is made here.
    if (!is_valid_utf8(text)) {
        throw UserError("Spalteneinstellungen ungültig: invalid utf-8 sequence in column 0");
    }
    return text;
}

void store_table_columns(AppStateInner& state, const std::string& config_json) {
    auto& conn = state.require_connection(kNoActiveDb);
    try {
        auto st = conn.prepare("INSERT OR REPLACE INTO metadata (key, value) VALUES ('table_columns', ?1)");
        st.bind(1, config_json);
        st.run();
    } catch (const SqliteError& e) {
        throw UserError(fmt::format("Spalteneinstellungen konnten nicht gespeichert werden: {}", e.what()));
    }
}

}  // namespace sorvane::db
