#pragma once
// Strict reading of result columns: an integer column needs a stored integer,
// a real takes a real or an integer, a text needs valid UTF-8 text, optional
// readers also take NULL. Anything else fails the row with ColumnError, whose
// text names the column ("Invalid column type Text at index: 9, name: lat").
#include "db/caches/copied_rows.h"
#include "db/sqlite.h"

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::caches {

// A value that the reading rules refuse. Derives from SqliteError so that one
// handler takes every failure of a statement.
struct ColumnError : db::SqliteError {
    explicit ColumnError(const std::string& message) : db::SqliteError(SQLITE_MISMATCH, message) {}
};

// A single-row query that found no row.
struct NoRowsError : db::SqliteError {
    NoRowsError() : db::SqliteError(SQLITE_NOTFOUND, "Query returned no rows") {}
};

int64_t read_integer(const db::Statement& st, int col);
double read_real(const db::Statement& st, int col);
bool read_flag(const db::Statement& st, int col);
// Valid until the statement steps again.
std::string_view read_text_view(const db::Statement& st, int col);
inline std::string read_text(const db::Statement& st, int col) { return std::string(read_text_view(st, col)); }

std::optional<int64_t> read_opt_integer(const db::Statement& st, int col);
std::optional<double> read_opt_real(const db::Statement& st, int col);
std::optional<std::string> read_opt_text(const db::Statement& st, int col);
// Valid until the statement steps again.
std::optional<std::string_view> read_opt_text_view(const db::Statement& st, int col);
// As read_opt_text, into a value that keeps the capacity of its text.
void read_opt_text_into(const db::Statement& st, int col, std::optional<std::string>& out);

// The same rules for a row copied out of its statement (valid while the copy lives).
int64_t read_integer(const CopiedRow& row, int col);
double read_real(const CopiedRow& row, int col);
bool read_flag(const CopiedRow& row, int col);
std::string_view read_text_view(const CopiedRow& row, int col);
std::optional<std::string_view> read_opt_text_view(const CopiedRow& row, int col);
std::optional<int64_t> read_opt_integer(const CopiedRow& row, int col);
std::optional<double> read_opt_real(const CopiedRow& row, int col);
void read_opt_text_into(const CopiedRow& row, int col, std::optional<std::string>& out);

}  // namespace sorvane::caches
