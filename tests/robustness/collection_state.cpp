/*
 * Reduces a collection file to a few numbers, so that two moments of it compare with one `==`.
 * Each stored row is hashed by itself, the hashes are added up, and the row counts stand beside
 * the sum. Soundness is asked separately from SQLite. The text form lets a state travel through a
 * file between processes and come back.
 */
#include "collection_state.h"

#include "db/sqlite.h"

#include <fmt/format.h>

#include <sstream>
#include <string_view>
#include <vector>

namespace sorvane::robustness {
namespace {

// FNV-1a, continued from `h`, so calls can be chained over the parts of one row.
uint64_t fnv1a(uint64_t h, std::string_view bytes) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The time of a write ("imported_at", "updated_at"): another run of the same
// transaction writes another time.
bool is_write_time(const std::string& column) {
    return column.size() > 3 && column.compare(column.size() - 3, 3, "_at") == 0;
}

// The checksum of one row: every column's type and bytes, write times left out.
uint64_t row_hash(db::Statement& st, std::string_view table) {
    // Seeding with the table's name gives equal rows in two tables different hashes.
    uint64_t h = fnv1a(14695981039346656037ull, table);
    for (int col = 0; col < st.column_count(); ++col) {
        if (is_write_time(st.column_name(col))) continue;
        const int type = st.column_type(col);
        // The type goes in first: the integer 1 and the text '1' have the same bytes.
        h = fnv1a(h, std::string_view(reinterpret_cast<const char*>(&type), sizeof type));
        if (type != 5 /* NULL */) h = fnv1a(h, st.get_text_view(col));
        // The separator marks where a column's bytes end.
        h = fnv1a(h, "\x1f");
    }
    return h;
}

}  // namespace

CollectionState read_collection_state(const std::filesystem::path& path) {
    db::Connection conn = db::Connection::open(path);
    CollectionState s;
    s.caches = conn.query_int("SELECT COUNT(*) FROM caches").value_or(-1);
    s.logs = conn.query_int("SELECT COUNT(*) FROM cache_logs").value_or(-1);
    s.waypoints = conn.query_int("SELECT COUNT(*) FROM waypoints").value_or(-1);
    std::vector<std::string> tables;
    auto list = conn.prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
        "AND sql NOT LIKE 'CREATE VIRTUAL%' AND name NOT LIKE 'cache_desc_%' ORDER BY name");
    while (list.step()) tables.push_back(list.get_text(0));
    for (const std::string& table : tables) {
        auto rows = conn.prepare(fmt::format("SELECT * FROM \"{}\"", table));
        while (rows.step()) {
            // The unsigned sum may wrap, and equal rows add up instead of cancelling as they would
            // under XOR.
            s.checksum += row_hash(rows, table);  // a sum: independent of row order
            ++s.rows;
        }
    }
    return s;
}

std::string integrity_check(const std::filesystem::path& path) {
    db::Connection conn = db::Connection::open(path);
    std::string answer = conn.query_text("PRAGMA integrity_check").value_or("(no answer)");
    if (answer != "ok") return answer;
    // The description index is checked against its own content as well.
    try {
        // This insert stores nothing: it is the full-text index's own command, which throws on a
        // mismatch.
        conn.exec("INSERT INTO cache_desc_fts(cache_desc_fts) VALUES('integrity-check')");
    } catch (const db::SqliteError& e) {
        return std::string("description index: ") + e.what();
    }
    return answer;
}

std::string to_line(const CollectionState& s) {
    return fmt::format("{} {} {} {} {}", s.caches, s.logs, s.waypoints, s.rows, s.checksum);
}

// Fields missing from a short line stay 0.
CollectionState from_line(const std::string& line) {
    CollectionState s;
    std::istringstream in(line);
    in >> s.caches >> s.logs >> s.waypoints >> s.rows >> s.checksum;
    return s;
}

}  // namespace sorvane::robustness
