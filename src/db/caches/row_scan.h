#pragma once
// Stepping through a statement with the three German texts of a scan: one for
// preparing it, one for a failure before the first row, one for a failure
// while reading or stepping a later row. Each text holds one "{}" for the
// database layer's message.
#include "db/sqlite.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <string_view>

namespace sorvane::caches {

struct ScanTexts {
    const char* prepare;
    const char* first_step;
    const char* row;
};

[[noreturn]] inline void fail_with(const char* text, const std::exception& cause) {
    throw UserError(fmt::format(fmt::runtime(text), cause.what()));
}

inline db::Statement prepare_or_fail(db::Connection& conn, std::string_view sql, const char* text) {
    try {
        return conn.prepare(sql);
    } catch (const db::SqliteError& e) {
        fail_with(text, e);
    }
}

// Calls on_row(statement) for every row; a failure throws UserError.
template <class OnRow>
void scan_rows(db::Statement& st, const ScanTexts& texts, OnRow&& on_row) {
    bool has_row = false;
    try {
        has_row = st.step();
    } catch (const db::SqliteError& e) {
        fail_with(texts.first_step, e);
    }
    try {
        while (has_row) {
            on_row(st);
            has_row = st.step();
        }
    } catch (const db::SqliteError& e) {
        fail_with(texts.row, e);
    }
}

}  // namespace sorvane::caches
