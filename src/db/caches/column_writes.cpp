/*
 * Updates a cache through a SET list built from the given column names, and inserts new rows with
 * a fixed list. Values and the code are bound, but column names go into the SQL as they stand.
 */
#include "db/caches/column_writes.h"

namespace sorvane::caches {

int64_t write_columns(db::Connection& conn, std::string_view code, const ColumnAssignments& set) {
    if (set.columns.empty()) return 0;
    std::string sql = "UPDATE caches SET ";
    for (size_t i = 0; i < set.columns.size(); ++i) sql += (i ? ", " : "") + set.columns[i] + " = ?";
    sql += " WHERE gc_code = ?";
    auto st = conn.prepare(sql);
    int n = 1;
    for (const auto& value : set.values) {
        std::visit([&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) st.bind_null(n);
            else st.bind(n, x);
        }, value);
        ++n;
    }
    // By now n is one past the last value: two columns take 1 and 2, the code 3. Columns and
    // values must therefore be equal in number.
    st.bind(n, code);
    return st.run();
}

void insert_cache_row(db::Connection& conn, const NewCacheRow& row) {
    auto st = conn.prepare(
        "INSERT INTO caches (gc_code, name, cache_type, container, lat, lon, available, archived, found) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, 0, 0)");
    st.bind(1, row.gc_code).bind(2, row.name).bind(3, row.cache_type).bind(4, row.container).bind(5, row.lat).bind(6, row.lon);
    st.run();
}

}  // namespace sorvane::caches
