#pragma once
// A test application with an open, empty collection "T", a folder for input
// files, and plain-SQL looks at what an import stored.
#include "db/sqlite.h"
#include "util/json.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sorvane::gpx::test {

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override;

    // The active collection's connection (the test runs alone on it).
    db::Connection& conn();
    void exec(const std::string& sql);
    int64_t count(const std::string& sql);
    // The first column of the first row as SQL's quote() would write it
    // ("NULL", "'text'", "17", "50.5").
    std::string quoted(const std::string& table_and_where, const std::string& column);
    std::string cache_column(const std::string& gc_code, const std::string& column);

    // Writes a file into the input folder and answers its path as text.
    std::string write_file(const std::string& name, const std::string& content);
    // import_gpx_files through the dispatch with the given paths (and further arguments).
    Json import(const std::vector<std::string>& paths, const Json& extra = Json::object());

    int error_log_entries(const std::string& category);
    // Waits for the background drain of the description index to end.
    void wait_for_index_drain();

    sorvane::testing::TestApp t;
    sorvane::testing::TempDir files;
};

}  // namespace sorvane::gpx::test
