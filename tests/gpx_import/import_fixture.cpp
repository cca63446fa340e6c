/*
 * Runs imports through the test application's own commands and looks at the outcome with plain
 * SQL. SetUp opens the collection, conn fetches the connection from the application state anew on
 * every call, and the SQL helpers all go through conn, so they follow a test that creates a
 * further collection.
 */
#include "import_fixture.h"
#include "db/fts/description_drainer.h"

#include <fstream>
#include <iterator>

namespace sorvane::gpx::test {

void ImportTest::SetUp() { t.ok("create_database", {{"name", "T"}}); }

db::Connection& ImportTest::conn() { return *t.app().state().lock()->connection; }

void ImportTest::exec(const std::string& sql) { conn().exec(sql); }

// A query without a value gives -1, which no COUNT can return, so it cannot pass for a count of
// zero.
int64_t ImportTest::count(const std::string& sql) { return conn().query_int(sql).value_or(-1); }

std::string ImportTest::quoted(const std::string& table_and_where, const std::string& column) {
    return conn().query_text("SELECT quote(" + column + ") FROM " + table_and_where).value_or("<no row>");
}

std::string ImportTest::cache_column(const std::string& gc_code, const std::string& column) {
    return quoted("caches WHERE gc_code = '" + gc_code + "'", column);
}

std::string ImportTest::write_file(const std::string& name, const std::string& content) {
    const std::filesystem::path path = files / name;
    // The temporary stream is destroyed at the end of this statement, so the content is flushed
    // and the file closed before the path is handed out.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

Json ImportTest::import(const std::vector<std::string>& paths, const Json& extra) {
    Json args = extra;
    args["paths"] = paths;
    return t.ok("import_gpx_files", args);
}

void ImportTest::wait_for_index_drain() { fts::description_drainer(t.app()).wait_idle(); }

int ImportTest::error_log_entries(const std::string& category) {
    std::ifstream in(t.data_dir() / "error.log", std::ios::binary);
    const std::string log(std::istreambuf_iterator<char>(in), {});
    int n = 0;
    const std::string tag = "[" + category + "]";
    for (std::size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) ++n;
    return n;
}

}  // namespace sorvane::gpx::test
