#pragma once
// Builds GSAK-shaped SQLite files for the tests: which tables exist, which
// optional columns Caches has. Columns are declared without a type, so every
// value keeps the storage class its SQL literal gives it ('50.1' text, 50.1 real).
#include "db/sqlite.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sorvane::imports::test {

struct GsakShape {
    std::string caches_table = "Caches";
    std::vector<std::string> optional_columns{"HasCorrected", "LatOriginal", "LonOriginal", "FoundByMeDate",
                                              "Elevation",    "Resolution",  "UserFlag"};
    bool cache_memo = true, memo_hints = true, memo_gc_note = true;
    bool attributes = true, logs = true, log_memo = true, waypoints = true, way_memo = true, corrected = true;
};

// Column name → SQL literal ("'text'", "12", "NULL").
using Row = std::map<std::string, std::string>;

class GsakFile {
public:
    GsakFile(const std::filesystem::path& path, const GsakShape& shape = {});

    // A Caches row: the defaults (GC1, "Cache", 'T', '50.1' / '8.2', …) with `values` over them.
    void cache(const Row& values = {});
    void memo(const Row& values);
    void insert(const std::string& table, const Row& values);
    void exec(const std::string& sql) { conn_.exec(sql); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    GsakShape shape_;
    db::Connection conn_;
};

}  // namespace sorvane::imports::test
