#pragma once
// An application with an open source collection "quelle" and helpers for
// target collections beside it, filled with plain SQL.
#include "db/sqlite.h"
#include "util/json.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sorvane::imports::test {

namespace fs = std::filesystem;

// A cache at 50/8 imported at `imported_at`; `assignments` are further SQL
// "column = value" pairs applied afterwards.
void insert_cache(db::Connection& conn, const std::string& code, const std::string& assignments = "",
                  const std::string& imported_at = "2024-05-01 10:00:00");
void insert_waypoint(db::Connection& conn, const std::string& code, const std::string& parent);
void insert_log(db::Connection& conn, const std::string& log_id, const std::string& code,
                const std::string& text = "log text");
void insert_attribute(db::Connection& conn, const std::string& code, int64_t id, const std::string& name);

// A whole file's bytes (empty when missing).
std::string file_bytes(const fs::path& path);

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override;

    fs::path databases() const;
    fs::path source_path() const;
    db::Connection& source();
    // A new, empty collection file in the databases folder (not listed).
    fs::path make_target(const std::string& name);
    // A connection of its own to a collection file.
    static db::Connection open(const fs::path& path);
    static int64_t count(const fs::path& path, const std::string& sql);
    static std::string text(const fs::path& path, const std::string& sql);

    // All five keys, as the dialog sends them.
    static Json request(const std::vector<std::string>& codes, const Json& target_path, const Json& new_name,
                        const std::string& mode = "copy", const std::string& policy = "overwrite");
    Json transfer(const Json& req) { return t.ok("transfer_caches_to_database", {{"request", req}}); }
    std::string refused(const Json& req) { return t.err("transfer_caches_to_database", {{"request", req}}); }

    sorvane::testing::TestApp t;
};

}  // namespace sorvane::imports::test
