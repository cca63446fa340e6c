#pragma once
// A cache row written column by column, as a macro's map names them: the
// columns and their values in the caller's order, one UPDATE for all of them;
// and the bare new row a macro creates before its fields are written.
// Column names come from the caller's fixed table of writable fields, never
// from outside input. Failures throw db::SqliteError.
#include "db/sqlite.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sorvane::caches {

using ColumnValue = std::variant<std::monostate, int64_t, double, std::string>;  // monostate: NULL

struct ColumnAssignments {
    std::vector<std::string> columns;
    std::vector<ColumnValue> values;
    void add(const char* column, ColumnValue value) {
        columns.emplace_back(column);
        values.push_back(std::move(value));
    }
};

// "UPDATE caches SET a = ?, b = ? WHERE gc_code = ?"; rows changed (0 without
// a column, when no statement runs).
int64_t write_columns(db::Connection& conn, std::string_view code, const ColumnAssignments& set);

struct NewCacheRow {
    std::string gc_code, name, cache_type, container;
    double lat = 0, lon = 0;
};
// Available, not archived, not found; every other column at its default.
void insert_cache_row(db::Connection& conn, const NewCacheRow& row);

}  // namespace sorvane::caches
