// Only the cache store writes a cache's row and its child rows: a statement
// that inserts, updates, replaces or deletes rows of those tables anywhere
// else in the back end fails this test, naming its file and line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Compiled on the first call and then shared by both tests. The table name must follow the verb
// directly, with white space between that may include line breaks. The closing \b rejects longer
// names such as cachesx and waypoints_old, because letters and the underscore are word characters.
const std::regex& cache_table_write() {
    static const std::regex pattern(
        R"re(\b(INSERT(\s+OR\s+[A-Z]+)?\s+INTO|REPLACE\s+INTO|UPDATE(\s+OR\s+[A-Z]+)?|DELETE\s+FROM)\s+(caches|cache_logs|cache_attributes|waypoints)\b)re",
        std::regex::icase | std::regex::optimize);
    return pattern;
}

// Counts from 1: an offset just behind the first line break gives 2. The offset must lie within
// the text.
int line_of(const std::string& text, std::ptrdiff_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

}  // namespace

// The texts that must not match include trigger clauses: in "UPDATE OF name ON caches" other words
// stand between the verb and the table.
TEST(CacheStoreWriters, TheRegexFindsEachFormOfWrite) {
    for (const char* sql : {"INSERT INTO caches (gc_code) VALUES (?1)", "insert or replace into cache_attributes",
                            "REPLACE INTO waypoints", "UPDATE caches SET name = ?1", "update or ignore cache_logs set",
                            "DELETE FROM cache_logs WHERE log_id = ?1"})
        EXPECT_TRUE(std::regex_search(sql, cache_table_write())) << sql;
    for (const char* sql : {"SELECT gc_code FROM caches", "AFTER UPDATE OF name ON caches", "AFTER INSERT ON caches",
                            "DELETE FROM cache_desc_pending", "UPDATE cachesx SET", "INSERT INTO waypoints_old"})
        EXPECT_FALSE(std::regex_search(sql, cache_table_write())) << sql;
}

TEST(CacheStoreWriters, NoFileOutsideTheStoreWritesCachesOrTheirChildRows) {
    const char* source = std::getenv("SORVANE_SOURCE_DIR");
    const fs::path src = fs::path(source ? source : ".") / "src";
    const fs::path store = src / "db" / "caches";
    // Stops here when the root is wrong, before the directory iterator would throw on a missing
    // folder.
    ASSERT_TRUE(fs::is_directory(store)) << store;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path& path = entry.path();
        if (path.extension() != ".h" && path.extension() != ".cpp") continue;
        // Compares path texts only. A file of the store gives its own name, while
        // src/core/command.h gives ../../core/command.h, whose first part is "..".
        const fs::path relative = path.lexically_relative(store);
        if (!relative.empty() && *relative.begin() != "..") continue;  // inside the store
        ++files;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::string content = text.str();
        // The iterator refers into content, which is why the text is held in a named string that
        // outlives the loop. ADD_FAILURE does not stop the test, so one run lists all the places
        // found.
        for (std::sregex_iterator it(content.begin(), content.end(), cache_table_write()), end; it != end; ++it)
            ADD_FAILURE() << path.lexically_relative(src).string() << ":" << line_of(content, it->position())
                          << " writes outside src/db/caches: " << it->str();
    }
    // A scan that met hardly any files would otherwise pass without having checked much.
    EXPECT_GT(files, 100);
}
