#pragma once
// Runs one query to its end with the German step texts of its caller: one for
// a statement that cannot be prepared or bound, one for a row that fails.
// A failing row ends the whole query with an error; no shortened result is
// ever taken for a complete one.
#include "db/sqlite.h"
#include "core/user_error.h"

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::fts {

struct ScanTexts {
    std::string_view prepare;  // prefix for preparing the statement
    std::string_view bind;     // prefix for binding its parameters
    std::string_view row;      // prefix for a row that cannot be read

    // One prefix for every step.
    static constexpr ScanTexts same(std::string_view prefix) { return ScanTexts{prefix, prefix, prefix}; }
};

inline std::string with_prefix(std::string_view prefix, const std::exception& e) {
    return std::string(prefix) + e.what();
}

template <class Bind, class OnRow>
void scan_query(db::Connection& conn, std::string_view sql, const ScanTexts& texts, Bind&& bind, OnRow&& on_row) {
    std::optional<db::Statement> statement;
    try {
        statement.emplace(conn.prepare(sql));
    } catch (const db::SqliteError& e) {
        throw UserError(with_prefix(texts.prepare, e));
    }
    try {
        bind(*statement);
    } catch (const db::SqliteError& e) {
        throw UserError(with_prefix(texts.bind, e));
    }
    try {
        while (statement->step()) on_row(*statement);
    } catch (const db::SqliteError& e) {
        throw UserError(with_prefix(texts.row, e));
    }
}

template <class OnRow>
void scan_query(db::Connection& conn, std::string_view sql, const ScanTexts& texts, OnRow&& on_row) {
    scan_query(conn, sql, texts, [](db::Statement&) {}, on_row);
}

}  // namespace sorvane::fts
