// The statement texts the cache functions compose at run time, seen through a trace of the run connection.
#include "macro_case_driver.h"
#include "db/schema.h"
#include "macros/macro_run.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sorvane::testing {
namespace {

// Runs one short script per row against a new collection and checks that the expected SQL text is
// among the statements the run executed. The collection is built over its own connection first,
// then run_macro_script opens the file by path and reports each statement through the trace
// callback. The match is exact, so spacing, column order and parameter numbers all count, while
// other statements may appear around it.
TEST(MacroStatementTexts, ComposedStatementsReadAsExpected) {
    struct Row {
        const char* script;
        const char* statement;
    };
    // Update columns follow the sorted script keys, so difficulty precedes name; hint and
    // encoded_hints both write encoded_hints, and status sets two columns. In the searches
    // "Reflector" goes to MATCH, while the two-letter "UV" needs instr; "abc" and "def" share one
    // MATCH parameter.
    const Row rows[] = {
        {"update_cache(\"GC100\", #{name: \"N\", difficulty: 2.0});",
         "UPDATE caches SET difficulty = ?, name = ? WHERE gc_code = ?"},
        {"update_cache(\"GC100\", #{status: \"active\", archived: true, hint: \"h\", encoded_hints: \"e\"});",
         "UPDATE caches SET archived = ?, encoded_hints = ?, encoded_hints = ?, available = ?, archived = ? WHERE gc_code = ?"},
        {"search_description_all([\"Reflector\", \"UV\"]);",
         "SELECT gc_code FROM caches WHERE id IN (SELECT rowid FROM cache_desc_fts WHERE cache_desc_fts MATCH ?1 "
         "INTERSECT SELECT rowid FROM cache_desc_fts WHERE (instr(short_plain, ?2) > 0 OR instr(long_plain, ?2) > 0)) "
         "ORDER BY gc_code ASC"},
        {"search_description_any([\"Reflector\", \"UV\"]);",
         "SELECT gc_code FROM caches WHERE id IN (SELECT rowid FROM cache_desc_fts WHERE cache_desc_fts MATCH ?1 "
         "UNION SELECT rowid FROM cache_desc_fts WHERE (instr(short_plain, ?2) > 0 OR instr(long_plain, ?2) > 0)) "
         "ORDER BY gc_code ASC"},
        {"search_description_all([\"ab\", \"c\"], \"long\");",
         "SELECT gc_code FROM caches WHERE id IN (SELECT rowid FROM cache_desc_fts WHERE instr(long_plain, ?1) > 0 "
         "AND instr(long_plain, ?2) > 0) ORDER BY gc_code ASC"},
        {"search_description_any([\"abc\", \"def\"], \"short\");",
         "SELECT gc_code FROM caches WHERE id IN (SELECT rowid FROM cache_desc_fts WHERE short_plain MATCH ?1) "
         "ORDER BY gc_code ASC"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.script);
        TempDir dir;
        const auto path = dir / "c.db";
        {
            // This block closes the setup connection before the run opens the file.
            auto conn = db::open_collection_connection(path);
            db::init_schema(conn);
            conn.exec(kMacroCaseFixtureSql);
        }
        std::vector<std::string> seen;
        MacroRunInputs in;
        in.database_path = path;
        in.code = row.script;
        // The view is copied into a string, since seen is read after the run.
        in.statement_trace = [&](std::string_view sql) { seen.emplace_back(sql); };
        MacroRunResult r = run_macro_script(in, std::make_shared<RunCancel>());
        ASSERT_TRUE(r.success) << r.error.value_or("");
        EXPECT_NE(std::find(seen.begin(), seen.end(), row.statement), seen.end()) << "not run: " << row.statement;
    }
}

}  // namespace
}  // namespace sorvane::testing
