/*
 * Writes and reads the files that the tests compare, and reaches into a running TestApp for its
 * connection and log. Files made here are closed before the helper returns, so a test can hand
 * them to a command at once.
 */
#pragma once
// Helpers of the collection tests: collection files with rows, byte-exact
// file reads, and counting error-log entries.
#include "db/schema.h"
#include "core/app_state.h"
#include "testkit/testkit.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace sorvane::db::test {

namespace fs = std::filesystem;
using sorvane::testing::TempDir;
using sorvane::testing::TestApp;

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Numbers rows from `first`: count 7 and first 1000 give GC1000 to GC1006.
inline void insert_caches(Connection& conn, int count, int first = 1) {
    auto st = conn.prepare("INSERT INTO caches (gc_code, name, lat, lon) VALUES (?1, ?2, 50, 8)");
    for (int i = first; i < first + count; ++i) {
        st.bind(1, "GC" + std::to_string(i)).bind(2, "Cache " + std::to_string(i));
        st.run();
        // SQLite accepts new bindings only after a stepped statement is reset.
        st.reset();
    }
}

// A collection file with `rows` caches, closed again.
inline void make_collection(const std::filesystem::path& path, int rows = 0) {
    auto conn = open_collection_connection(path);
    init_schema(conn);
    insert_caches(conn, rows);
}

inline int64_t cache_rows(const std::filesystem::path& path) {
    auto conn = Connection::open_read_only(path);
    // -1 means that the query gave no value, which differs from an empty table's 0.
    return conn.query_int("SELECT COUNT(*) FROM caches").value_or(-1);
}

// Needs an active collection. The reference outlives the lock, so fetch it again after a command
// that opens, renames or closes one.
inline Connection& active_connection(sorvane::testing::TestApp& t) {
    return *t.app().state().lock()->connection;
}

inline int error_log_entries(sorvane::testing::TestApp& t, const std::string& category) {
    std::string log = file_bytes(t.data_dir() / "error.log");
    int n = 0;
    // The brackets keep a category from matching inside a longer one.
    for (size_t at = log.find("[" + category + "]"); at != std::string::npos; at = log.find("[" + category + "]", at + 1)) ++n;
    return n;
}

}  // namespace sorvane::db::test
