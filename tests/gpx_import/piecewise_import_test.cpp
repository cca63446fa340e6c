// A file is read in pieces while its caches are written; what an import stores
// and answers must be what one tree of the whole file gives. Text after the
// root end (allowed by the XML reader, not by the pieces' outline) makes a copy
// of a file go the whole-tree way, after its batches were written and rolled back.
#include "gpx/gpx_file.h"
#include "import_fixture.h"
#include "zip_builder.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

namespace sorvane::gpx::test {
namespace {

using sorvane::testing::shared_testdata;

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PiecewiseImportTest : public ImportTest {
protected:
    // Every row the import wrote, table by table, sorted (the description
    // index and its queue, derived from the rows and drained in the
    // background, and the times of writing left out).
    std::string stored_rows() {
        std::string out;
        db::Statement tables = conn().prepare(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
            "AND name NOT LIKE 'cache\\_desc\\_%' ESCAPE '\\' AND name <> 'metadata' ORDER BY name");
        while (tables.step()) {
            const std::string table = tables.get_text(0);
            std::string row = "''";
            db::Statement columns = conn().prepare(
                "SELECT name FROM pragma_table_info(?1) WHERE name NOT IN ('imported_at', 'updated_at')");
            columns.bind(1, table);
            while (columns.step()) row += " || '|' || quote(\"" + columns.get_text(0) + "\")";
            db::Statement rows = conn().prepare("SELECT " + row + " AS r FROM \"" + table + "\" ORDER BY r");
            out += table + ":\n";
            while (rows.step()) out += rows.get_text(0) + "\n";
        }
        return out;
    }

    // The import of `paths` into a new collection: its rows, then its summary
    // with the folder of the files left out of the warnings.
    std::string import_into_new(const std::string& collection, const std::vector<std::string>& paths,
                                const std::filesystem::path& folder) {
        t.ok("create_database", {{"name", collection}});
        Json summary = import(paths);
        std::string text = summary.dump(1);
        for (std::size_t at = text.find(folder.string()); at != std::string::npos; at = text.find(folder.string()))
            text.erase(at, folder.string().size());
        return stored_rows() + text;
    }

    // `text` as a file of `name` in the folder of its own for `way`.
    std::string write_in(const std::string& way, const std::string& name, const std::string& text) {
        std::filesystem::create_directories(files / way);
        return write_file(way + "/" + name, text);
    }
};

// The first `wpts` of the query's wpt elements, or all after them, between its head and tail.
std::string half_of(const std::string& query, std::size_t wpts, bool first_half) {
    const std::size_t first = query.find("<wpt");
    const std::size_t end = query.rfind("</wpt>") + 6;
    std::size_t middle = first;
    for (std::size_t i = 0; i < wpts; ++i) middle = query.find("</wpt>", middle) + 6;
    const std::string head = query.substr(0, first), tail = query.substr(end);
    return head + (first_half ? query.substr(first, middle - first) : query.substr(middle, end - middle)) + tail;
}

TEST_F(PiecewiseImportTest, EveryFileOfTheSharedTestDataAndTheHalvesOfAQueryStoreWhatTheWholeTreeStores) {
    std::vector<std::pair<std::string, std::string>> inputs;  // name, text
    for (const char* file :
         {"gpsbabel/geocaching.gpx", "gpsbabel/gc/GCGCA8.gpx", "gpsbabel/gc/GC7FA4.gpx", "gpsbabel/gc/GCGCA8_nasty.gpx",
          "cachebox3/GC2T9RW.gpx", "cachebox3/GSAK_1_1.gpx", "cachebox3/GS_PQ/6004539_HomeZone.gpx",
          "cachebox3/GS_PQ/6004539_HomeZone-wpts.gpx", "cachebox3/acb_export.gpx", "cachebox3/OCF19A.gpx",
          "cachebox3/gsak-correctedCoords.gpx", "cachebox3/GC52BKF.gpx", "cachebox3/TestCache3_WP_Parents_1_0.gpx",
          "cachebox3/TestCache3_WP_Parents_1_1.gpx"})
        inputs.emplace_back(std::filesystem::path(file).filename().string(), file_text(shared_testdata(file)));
    const std::string query = file_text(shared_testdata("cachebox3/GS_PQ/6004539_HomeZone.gpx"));
    inputs.emplace_back("first-half.gpx", half_of(query, 250, true));
    inputs.emplace_back("second-half.gpx", half_of(query, 250, false));
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const auto& [name, text] = inputs[i];
        SCOPED_TRACE(name);
        ASSERT_FALSE(text.empty());
        const std::string pieces = import_into_new("P" + std::to_string(i), {write_in("pieces", name, text)},
                                                   files / "pieces");
        const std::string tree = import_into_new("W" + std::to_string(i), {write_in("tree", name, text + "\nthe end")},
                                                 files / "tree");
        EXPECT_EQ(pieces, tree);
    }
}

// The two halves of a query in one import store what the whole query stores,
// and an archive of the query is read the same way as the file itself.
TEST_F(PiecewiseImportTest, TheHalvesTogetherAndAnArchiveStoreWhatTheWholeQueryStores) {
    const std::string query = file_text(shared_testdata("cachebox3/GS_PQ/6004539_HomeZone.gpx"));
    t.ok("create_database", {{"name", "Whole"}});
    import({write_file("whole.gpx", query)});
    const std::string whole = stored_rows();
    t.ok("create_database", {{"name", "Halves"}});
    const Json halves = import({write_file("a.gpx", half_of(query, 250, true)), write_file("b.gpx", half_of(query, 250, false))});
    EXPECT_EQ(halves["imported"], 500);
    EXPECT_EQ(stored_rows(), whole);
    t.ok("create_database", {{"name", "Archive"}});
    const std::string archive = (files / "pq.zip").string();
    write_zip(archive, {{"whole.gpx", query}});
    import({archive});
    EXPECT_EQ(stored_rows(), whole);
}

// A file the pieces cannot split is read whole only up to 512 MiB (this one,
// sparse, is no markup at all); the warning says why, and the files after it
// are imported.
TEST_F(PiecewiseImportTest, AFileTooLargeToReadWholeIsAWarningThatSaysWhy) {
    const std::string large = write_file("large.gpx", "");
    std::filesystem::resize_file(large, kMaxWholeGpxFileBytes + 1);
    const std::string query = file_text(shared_testdata("cachebox3/GS_PQ/6004539_HomeZone.gpx"));
    const Json summary = import({large, write_file("after.gpx", query)});
    ASSERT_EQ(summary["warnings"].size(), 1u);
    EXPECT_THAT(summary["warnings"][0].get<std::string>(),
                ::testing::EndsWith("Datei '" + large + "' konnte nicht gelesen werden: Die Datei ist größer als 512 "
                                    "MiB und lässt sich nicht stückweise lesen; als Ganzes wird eine Datei nur bis "
                                    "512 MiB gelesen."));
    EXPECT_EQ(summary["imported"], 500);
}

}  // namespace
}  // namespace sorvane::gpx::test
