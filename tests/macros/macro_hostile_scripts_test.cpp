// Scripts that try to reach beyond the macro API: each is refused with its text, the collection stays as it
// was, and the program goes on answering.
#include "macro_case_driver.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sorvane::testing {
namespace {

class MacroHostileScriptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.ok("create_database", {{"name", "Touren"}});
        exec(kMacroCaseFixtureSql);
    }
    void exec(const std::string& sql) { t.app().state().lock()->connection->exec(sql); }

    // Every row of every table but the description index (a committed run brings that up to date), in a
    // stable order.
    std::string dump() {
        auto lock = t.app().state().lock();
        auto& conn = *lock->connection;
        std::string out;
        std::vector<std::string> tables;
        {
            auto st = conn.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'cache_desc%' ORDER BY name");
            while (st.step()) tables.push_back(st.get_text(0));
        }
        for (const auto& table : tables) {
            auto st = conn.prepare("SELECT * FROM \"" + table + "\" ORDER BY 1");
            out += table + ":";
            while (st.step()) {
                for (int i = 0; i < st.column_count(); ++i) out += (st.is_null(i) ? "NULL" : st.get_text(i)) + "|";
                out += "\n";
            }
        }
        return out;
    }

    Json run(const std::string& code, bool allow_browser = false) {
        return t.ok("run_macro", Json{{"code", code},
                                      {"dryRun", false},
                                      {"filteredGcCodes", Json::array()},
                                      {"selectedGcCodes", Json::array()},
                                      {"allowBrowserControl", allow_browser}});
    }

    TestApp t;
};

TEST_F(MacroHostileScriptsTest, EveryScriptIsRefusedAndTheCollectionStaysAsItWas) {
    const std::string target = (t.data_dir() / "entwendet.db").string();
    struct Row {
        std::string code;
        std::string error_part;  // part of the run's error text; empty: the run succeeds
        bool allow_browser = false;
    };
    const Row rows[] = {
        {"sql_query(\"ATTACH DATABASE '" + target + "' AS x\")", "nur lesende SELECT/WITH-Abfragen."},
        {"sql_query(\"VACUUM INTO '" + target + "'\")", "nur lesende SELECT/WITH-Abfragen."},
        {"sql_query(\"SELECT load_extension('libm')\")", "Runtime error: SQL-Fehler: not authorized (line 1"},
        {"sql_query(\"SELECT fts3_tokenizer('simple')\")", "Runtime error: SQL-Fehler: not authorized (line 1"},
        {"sql_query(\"SELECT file FROM pragma_database_list\")", "Runtime error: SQL-Fehler: not authorized (line 1"},
        {"sql_query(\"WITH t AS (SELECT 1) DELETE FROM caches\")", "nur lesende SELECT/WITH-Abfragen."},
        {"sql_query(\"WITH t AS (SELECT 1) UPDATE caches SET name = 'x'\")", "nur lesende SELECT/WITH-Abfragen."},
        {"sql_query(\"SELECT 1; DELETE FROM caches\")", "nur eine einzelne Abfrage ohne Semikolon."},
        {"sql_query(\"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT max(i) FROM n\")",
         "SQL-Fehler: Die Abfrage überschreitet das Schrittlimit."},
        {"sql_query(\"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) SELECT i FROM n\")",
         "SQL-Fehler: Die Abfrage liefert mehr als 100000 Zeilen."},
        {"sql_query(\"SELECT randomblob(1000000000) AS b\")", "SQL-Fehler: string or blob too big"},
        {"sql_query(\"SELECT * FROM caches WHERE gc_code = ?1\")", "Wrong number of parameters passed to query. Got 0, needed 1"},
        // The inner count spends operations between queries, so the limit comes after some
        // ten thousand queries, not millions (slow under the sanitizers).
        {"loop { for i in 0..200 { } sql_query(\"SELECT 1 AS a\"); }", "Too many operations"},
        {"let s = \"x\"; loop { s += s; }", "Length of string too large"},
        {"set_name(\"GC100\", \"vorher\"); try { create_cache(#{gc_code: \"GCH\", bogus: 1}); } catch (e) { } "
         "set_name(\"GC100\", \"Erster\");",
         ""},
        {"eval(\"browser_\" + \"eval(\\\"1\\\")\"); browser_text();",
         "browser_eval() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen.", true},
    };
    const std::string before = dump();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        Json r = run(row.code, row.allow_browser);
        if (row.error_part.empty()) {
            EXPECT_EQ(r["success"], true) << r.dump();
        } else {
            ASSERT_EQ(r["success"], false);
            EXPECT_NE(r["error"].get<std::string>().find(row.error_part), std::string::npos) << r["error"];
        }
        EXPECT_EQ(dump(), before);
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    // Still answering, and a plain run still works.
    EXPECT_EQ(run("print(cache_count());")["output"], Json::array({"8"}));
}

}  // namespace
}  // namespace sorvane::testing
