// Hostile arguments through the dispatch: very long texts, NUL bytes and
// invalid UTF-8, deeply nested and huge JSON, numbers at the edges of their
// types, and paths that are links, folders or devices. Each is answered with a
// German error text or the argument reader's text, nothing stored is lost, and
// the program goes on answering.
#include "collection_state.h"
#include "kill_series.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <limits>

namespace sorvane::robustness {
namespace {

namespace fs = std::filesystem;
using sorvane::testing::shared_testdata;
using sorvane::testing::TestApp;

// The whole file as raw bytes. A file that is missing or cannot be read gives an empty string, so
// two reads compare equal when neither found the file.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds the value from the inside out with a loop, so making it costs no stack however deep it
// is. Depth 0 gives `[]`, depth 1 gives `[[]]`, and the 200 used below gives 201 arrays inside
// each other.
Json nested_arrays(int depth) {
    Json value = Json::array();
    for (int i = 0; i < depth; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(value));  // moved, never copied: a copy recurses
        value = std::move(outer);
    }
    return value;
}

// How the program must answer: refused with an error text, or done with a
// per-file warning (the import reports unreadable files that way), or done.
enum class Answer { Refused, Warned, Done };

// One row of the table below: the call to make and the answer it must get. `label` names the case
// in a failure message, since all rows run inside one test. An empty `text_start` matches whatever
// text comes, for cases where only the kind of answer matters; for `Done` it is not looked at.
struct HostileCase {
    std::string label;
    std::string command;
    Json args;
    Answer answer;
    std::string text_start;  // the error's or first warning's text begins with it
};

// Each test gets its own instance, so its own data folder with one collection holding the cache
// GC2T9RW, and a set of odd paths beside it. The names of those paths are used again by the tests
// through `path()`.
class HostileArgsTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.ok("create_database", {{"name", "Bestand"}});
        t.ok("import_gpx_files", {{"paths", {shared_testdata("cachebox3/GC2T9RW.gpx").string()}}});
        // Read from config.json only after the collection was created, because that is what makes
        // it the active one.
        collection = active_collection(t.data_dir());
        fs::create_directories(t.data_dir() / "ordner");
        fs::create_symlink(t.data_dir() / "ordner", t.data_dir() / "link-ordner");
        // Reading /dev/zero never reaches an end, so a command that opened this link as an
        // ordinary file would hang or fill the memory. The .gpx ending makes it look like a proper
        // import file.
        fs::create_symlink("/dev/zero", t.data_dir() / "link-zero.gpx");
        // A link may be made before its target exists. The first one dangles until the second
        // closes the loop; after that neither can be resolved.
        fs::create_symlink(t.data_dir() / "schleife-b", t.data_dir() / "schleife-a");
        fs::create_symlink(t.data_dir() / "schleife-a", t.data_dir() / "schleife-b");
        fs::create_symlink("/dev/null", t.data_dir() / "geraet.db");
        fs::create_symlink(collection, t.data_dir() / "link-bestand.db");
        // A folder bearing the extension of an export, so the export's target name looks right and
        // only the kind of the path is wrong.
        fs::create_directories(t.data_dir() / "ordner.gpx");
        // A pipe that nobody writes to: opening it for reading in the usual way blocks until a
        // writer comes. A command must look at the kind of file before it opens it, or the test
        // stands still here.
        ASSERT_EQ(::mkfifo((t.data_dir() / "rohr").c_str(), 0600), 0);
    }

    // Keeps a NUL inside `name`: both the path and the string carry their length, so the text is
    // cut only where it is handed on as a C string.
    std::string path(const std::string& name) const { return (t.data_dir() / name).string(); }

    TestApp t;
    fs::path collection;
};

TEST_F(HostileArgsTest, EveryCaseIsRefusedAndNothingIsLost) {
    // 1 << 20 is 1,048,576 bytes, far beyond what Linux takes for one file name (255) or a whole
    // path (4096).
    const std::string long_text(1 << 20, 'x');
    // The length 8 counts three letters, the NUL and four letters. Without it the constructor
    // would stop at the NUL and the text would be a plain "Bes".
    const std::string with_nul = std::string("Bes\0tand", 8);
    // The bytes ff and fe occur nowhere in UTF-8, and c3 opens a two-byte character whose second
    // byte is missing, so the text is wrong both in the middle and at its end.
    const std::string bad_utf8 = "Bes\xff\xfe" "tand\xc3";
    const Json u64_max = std::numeric_limits<uint64_t>::max();
    const Json i64_min = std::numeric_limits<int64_t>::min();
    // The current settings serve as a complete record. `with` changes a single field in a copy of
    // it, so a refusal can come only from that field and not from one left out. For the u32 field,
    // for example, `uint64_t{1} << 32` is 4294967296, one more than the type's largest value
    // 4294967295.
    const Json settings = t.ok("get_app_settings");
    auto with = [&](const char* key, Json value) {
        Json s = settings;
        s[key] = std::move(value);
        return Json{{"settings", s}};
    };
    const std::string dir = t.data_dir().string();
    // The beginnings of the expected texts. This first one marks an answer of the argument reader:
    // the arguments had the wrong shape and were turned down as such. The German ones come from
    // the commands, which had readable arguments and failed over their content.
    const std::string reader = "invalid args ";
    const std::string not_found = "Datenbankdatei '";
    const std::string unreadable = "Datei '";
    const std::string bad_name = "Der Datenbankname enthält ungültige Zeichen";
    // The reference is bound to the string that `string()` returns, which therefore lives until
    // the end of the test.
    const std::string& db = collection.string();
    const std::string csv_unreadable = "CSV-Datei konnte nicht gelesen werden: Der Pfad ist keine gewöhnliche Datei.";
    const std::string too_long_name = "Der Name ist zu lang (höchstens 244 Bytes in UTF-8).";
    using A = Answer;
    // The cases run in this order on one data folder and one running program, so each meets
    // whatever the earlier ones left behind. A new case must leave the collection, config.json and
    // the odd paths as they are, because they are compared or used again afterwards. The calls
    // with an empty `paths` list have no file to read, so only their number can be the reason for
    // the refusal.
    const std::vector<HostileCase> cases = {
        {"long path", "open_database", {{"path", "/" + long_text}}, A::Refused, not_found},
        {"NUL in path", "open_database", {{"path", path(with_nul)}}, A::Refused, not_found},
        {"invalid UTF-8 path", "open_database", {{"path", path(bad_utf8)}}, A::Refused, not_found},
        {"folder as collection", "open_database", {{"path", path("ordner")}}, A::Refused, "SQLite-Datenbank '"},
        {"link to a folder", "open_database", {{"path", path("link-ordner")}}, A::Refused, "SQLite-Datenbank '"},
        {"link loop", "open_database", {{"path", path("schleife-a")}}, A::Refused, not_found},
        {"device /dev/zero", "open_database", {{"path", "/dev/zero"}}, A::Refused,
         "SQLite-Datenbank '/dev/zero' konnte nicht geöffnet werden: Der Pfad ist keine gewöhnliche Datei"},
        {"device /dev/null", "open_database", {{"path", "/dev/null"}}, A::Refused,
         "SQLite-Datenbank '/dev/null' konnte nicht geöffnet werden: Der Pfad ist keine gewöhnliche Datei"},
        {"link to a device", "open_database", {{"path", path("geraet.db")}}, A::Refused,
         "SQLite-Datenbank '" + path("geraet.db") + "' konnte nicht geöffnet werden: Der Pfad ist keine gewöhnliche Datei"},
        {"long name", "create_database", {{"name", long_text}}, A::Refused, too_long_name},
        {"NUL in name", "create_database", {{"name", with_nul}}, A::Refused, bad_name},
        {"invalid UTF-8 name", "create_database", {{"name", bad_utf8}}, A::Refused, "SQLite-Datenbank '" + dir},
        {"name leaving the folder", "create_database", {{"name", "../../Bestand"}}, A::Refused, bad_name},
        {"rename to NUL name", "rename_database", {{"path", db}, {"newName", with_nul}}, A::Refused, bad_name},
        {"rename to long name", "rename_database", {{"path", db}, {"newName", long_text}}, A::Refused, too_long_name},
        {"delete a device", "delete_database", {{"path", "/dev/null"}}, A::Refused,
         "Die Datei '/dev/null' ist keine bekannte Datenbank"},
        {"backup onto a link to a device", "backup_database", {{"sourcePath", db}, {"targetPath", path("geraet.db")}},
         A::Done, ""},
        {"backup onto a folder", "backup_database", {{"sourcePath", db}, {"targetPath", path("ordner")}}, A::Done, ""},
        {"backup onto a link to the source", "backup_database",
         {{"sourcePath", db}, {"targetPath", path("link-bestand.db")}}, A::Refused,
         "Zielpfad für das Backup darf nicht mit der Quelldatenbank identisch sein."},
        {"backup of a missing source", "backup_database",
         {{"sourcePath", path(with_nul)}, {"targetPath", path("kopie.db")}}, A::Refused, not_found},
        {"import a device", "import_gpx_files", {{"paths", {"/dev/zero"}}}, A::Warned, "zero: Datei '/dev/zero'"},
        {"import /dev/null", "import_gpx_files", {{"paths", {"/dev/null"}}}, A::Warned, "null: Ungültiges GPX/XML-Format"},
        {"import a link to a device", "import_gpx_files", {{"paths", {path("link-zero.gpx")}}}, A::Warned, "link-zero.gpx: " + unreadable},
        {"import a folder", "import_gpx_files", {{"paths", {path("ordner")}}}, A::Warned, "ordner: " + unreadable},
        {"import NUL path", "import_gpx_files", {{"paths", {path(with_nul)}}}, A::Warned, "GPX: " + unreadable},
        {"import invalid UTF-8 path", "import_gpx_files", {{"paths", {path(bad_utf8)}}}, A::Warned, "GPX: " + unreadable},
        {"import a long path", "import_gpx_files", {{"paths", {"/" + long_text}}}, A::Warned, long_text + ": " + unreadable},
        {"GSAK from a device", "import_gsak_database", {{"path", "/dev/zero"}}, A::Refused, "GSAK-Datenbank '/dev/zero'"},
        {"GSAK from a pipe", "import_gsak_database", {{"path", path("rohr")}}, A::Refused, "GSAK-Datenbank '"},
        {"GSAK from a folder", "import_gsak_database", {{"path", path("ordner")}}, A::Refused, "GSAK-Datenbank '"},
        {"GSAK from a link to a device", "import_gsak_database", {{"path", path("link-zero.gpx")}}, A::Refused,
         "GSAK-Datenbank '"},
        {"GSAK NUL path", "import_gsak_database", {{"path", path(with_nul)}}, A::Refused, "GSAK-Datei '"},
        {"GSAK invalid UTF-8 path", "import_gsak_database", {{"path", path(bad_utf8)}}, A::Refused, "GSAK-Datei '"},
        {"GSAK long path", "import_gsak_database", {{"path", "/" + long_text}}, A::Refused, "GSAK-Datei '"},
        {"GSAK of the collection itself", "import_gsak_database", {{"path", db}}, A::Refused,
         "Die ausgewählte Datei ist keine gültige GSAK-Datenbank"},
        {"CSV from a device", "import_project_gc_csv", {{"path", "/dev/zero"}}, A::Refused, csv_unreadable},
        {"CSV from a pipe", "import_project_gc_csv", {{"path", path("rohr")}}, A::Refused, csv_unreadable},
        {"CSV from a folder", "import_project_gc_csv", {{"path", path("ordner")}}, A::Refused, csv_unreadable},
        {"CSV NUL path", "import_project_gc_csv", {{"path", path(with_nul)}}, A::Refused, "CSV-Datei konnte nicht"},
        {"CSV long path", "import_project_gc_csv", {{"path", "/" + long_text}}, A::Refused, "CSV-Datei konnte nicht"},
        {"CSV of the collection itself", "import_project_gc_csv", {{"path", db}}, A::Refused, "Keine gültige Project-GC-CSV"},
        {"field notes from a device", "import_field_notes", {{"paths", {"/dev/zero"}}}, A::Warned,
         "zero: Field-Notes-Datei konnte nicht gelesen werden: Der Pfad ist keine gewöhnliche Datei."},
        {"field notes from a pipe", "import_field_notes", {{"paths", {path("rohr")}}}, A::Warned,
         "rohr: Field-Notes-Datei konnte nicht gelesen werden: Der Pfad ist keine gewöhnliche Datei."},
        {"field notes from a folder", "import_field_notes", {{"paths", {path("ordner")}}}, A::Warned, "ordner: Field-Notes"},
        {"field notes long path", "import_field_notes", {{"paths", {"/" + long_text}}}, A::Warned, ""},
        {"field notes invalid UTF-8 path", "import_field_notes", {{"paths", {path(bad_utf8)}}}, A::Warned, "Field Notes: "},
        {"favourite points past i64", "import_gpx_files", {{"paths", Json::array()}, {"pageFavoritePoints", u64_max}},
         A::Refused, reader},
        {"deeply nested record", "save_app_settings", {{"settings", nested_arrays(200)}}, A::Refused, reader},
        {"deeply nested field", "save_app_settings", with("language", nested_arrays(200)), A::Refused, reader},
        {"huge list", "delete_caches", {{"gcCodes", Json(std::vector<Json>(200000, Json(1)))}}, A::Refused, reader},
        {"u32 field past its range", "save_app_settings", with("labCacheFinds", Json(uint64_t{1} << 32)), A::Refused,
         reader},
        {"u32 field negative", "save_app_settings", with("labCacheFinds", Json(-1)), A::Refused, reader},
        {"u32 field as float", "save_app_settings", with("labCacheFinds", Json(1.5)), A::Refused, reader},
        {"i64 field below its range", "import_gpx_files",
         {{"paths", Json::array()}, {"pageFavoritePoints", Json(-1e300)}}, A::Refused, reader},
        {"text field as a huge number", "get_cache_detail", {{"gcCode", u64_max}}, A::Refused, reader},
        {"text field with NUL", "get_cache_detail", {{"gcCode", with_nul}}, A::Refused, ""},
        {"text field long", "get_cache_detail", {{"gcCode", long_text}}, A::Refused, ""},
        {"unknown key beside a long one", "get_db_status", {{long_text, long_text}}, A::Done, ""},
        {"export onto a folder", "export_gpx_file", {{"path", path("ordner.gpx")}, {"gcCodes", {"GC2T9RW"}}},
         A::Refused, "GPX-Datei '" + path("ordner.gpx") + "' konnte nicht geschrieben werden: "},
        {"export onto a link to a device", "export_gpx_file", {{"path", path("link-zero.gpx")}, {"gcCodes", {"GC2T9RW"}}},
         A::Refused, "GPX-Datei '" + path("link-zero.gpx") + "' konnte nicht geschrieben werden: Der Pfad"},
        {"export to a NUL path", "export_kml_file",
         {{"path", path("a/" + with_nul + ".kml")}, {"gcCodes", {"GC2T9RW"}}, {"docName", "x"}, {"lang", "de"}},
         A::Refused, "KML-Datei '"},
        {"export to a long path", "export_geojson_file", {{"path", "/" + long_text}, {"gcCodes", {"GC2T9RW"}}},
         A::Refused, "GeoJSON-Datei '/xxx"},
        {"export to an invalid UTF-8 path", "export_garmin_poi_csv_file",
         {{"path", path(bad_utf8 + ".csv")}, {"gcCodes", {"GC2T9RW"}}}, A::Done, ""},
        {"export a long code", "export_ggz_file", {{"path", path("a.ggz")}, {"gcCodes", {long_text}}}, A::Refused,
         "Keine Caches zum Exportieren vorhanden."},
        {"page file to a NUL path", "export_csv_file", {{"path", path(with_nul)}, {"content", "x"}}, A::Refused,
         "CSV-Datei konnte nicht gespeichert werden: "},
        {"page file onto a link to a device", "export_stats_html_file", {{"path", path("link-zero.gpx")}, {"content", long_text}},
         A::Refused, "HTML-Statistik konnte nicht gespeichert werden: "},
        {"elevation request as a list of numbers", "fetch_elevations", {{"request", {1, 2}}}, A::Refused, reader},
        {"elevation codes long and odd", "fetch_elevations",
         {{"request", {{"gcCodes", {long_text, with_nul, bad_utf8}}, {"autoDownloadTiles", false}}}}, A::Done, ""},
        {"elevation codes huge", "fetch_elevations",
         {{"request", {{"gcCodes", Json(std::vector<Json>(200000, Json(1)))}}}}, A::Refused, reader},
        {"region id leaving the folder", "download_dem_region", {{"regionId", "../../de"}}, A::Refused,
         "Unbekannte DEM-Region '../../de'."},
        {"region id long", "download_dem_region", {{"regionId", long_text}}, A::Refused, "Unbekannte DEM-Region '"},
        {"region id with NUL", "download_dem_region", {{"regionId", with_nul}}, A::Refused, "Unbekannte DEM-Region '"},
        {"needed tiles as paths", "get_dem_status", {{"neededTiles", {"../../config.json", "/etc/passwd", long_text}}},
         A::Done, ""},
        {"needed tiles as numbers", "get_dem_status", {{"neededTiles", {1}}}, A::Refused, reader},
        {"clearing with odd keys", "clear_dem_tiles", {{long_text, with_nul}}, A::Done, ""},
        {"cancel with odd keys", "cancel_elevation_fetch", {{long_text, 1}}, A::Done, ""},
    };

    // Both snapshots are taken after the fixture's import and before the first hostile call, so
    // any difference at the end comes from the cases.
    const CollectionState before = read_collection_state(collection);
    const std::string config_before = file_text(t.data_dir() / "config.json");
    // Makes sure the cache can be found to begin with; otherwise finding it at the end would say
    // nothing about loss.
    ASSERT_TRUE(t.ok("get_cache_detail", {{"gcCode", "GC2T9RW"}}).is_object());
    for (const HostileCase& c : cases) {
        const sorvane::testing::CallResult r = t.call(c.command, c.args);
        // A misspelt command would also fail, and a `Refused` case could pass for the wrong
        // reason. This stops the test, while the EXPECT lines below let the remaining cases run.
        ASSERT_TRUE(r.found) << c.label;
        if (c.answer == Answer::Refused) {
            EXPECT_FALSE(r.ok) << c.label;
            EXPECT_FALSE(r.error.empty()) << c.label;
            // `substr` from 0 accepts a text shorter than the expected beginning and returns all
            // of it, so a short error is reported as a mismatch and does not throw.
            EXPECT_EQ(r.error.substr(0, c.text_start.size()), c.text_start) << c.label << ": " << r.error;
        } else {
            // A warning is still a success: the call as a whole is done, and the trouble with the
            // file is told in its result.
            EXPECT_TRUE(r.ok) << c.label << ": " << r.error;
        }
        // Without a successful result there are no warnings to read, and that failure was reported
        // just above. The list must then hold something before its first entry is taken; later
        // entries are not compared.
        if (c.answer == Answer::Warned && r.ok) {
            const Json& warnings = r.value["warnings"];
            ASSERT_FALSE(warnings.empty()) << c.label;
            EXPECT_EQ(warnings[0].get<std::string>().substr(0, c.text_start.size()), c.text_start) << c.label;
        }
        // The program goes on answering, with the same collection open.
        EXPECT_EQ(t.ok("get_db_status")["activePath"], db) << c.label;
    }
    // Checked once after all cases, so a difference here does not say which one caused it. The
    // fingerprint covers row contents as well as counts, so a changed field shows too.
    EXPECT_EQ(read_collection_state(collection), before) << "a refused or warned call changed the collection";
    // Compared byte for byte: a refused `save_app_settings` or `open_database` that still wrote
    // its value would show here.
    EXPECT_EQ(file_text(t.data_dir() / "config.json"), config_before);
    EXPECT_EQ(t.ok("get_cache_detail", {{"gcCode", "GC2T9RW"}})["gcCode"], "GC2T9RW");
    // Opening a device once left SQLite's journal beside it.
    EXPECT_FALSE(fs::exists(path("Bes"))) << "a NUL in a path wrote a file under the name before it";
    // The KML case writes to "a/Bes", a NUL and "tand.kml". Its folder "a" does not exist
    // beforehand, so finding it would mean the export had begun making folders before it turned
    // the path down.
    EXPECT_FALSE(fs::exists(path("a"))) << "a NUL in a path made a folder";
    // The folder is empty, so an export that cleared its target away or put a file in its place
    // would have succeeded in doing so.
    EXPECT_TRUE(fs::is_directory(path("ordner.gpx")));
    // SQLite names its side files by appending these endings to the database's path, so for a
    // device they would land in /dev itself.
    for (const char* companion : {"/dev/zero-journal", "/dev/zero-wal", "/dev/null-journal", "/dev/null-wal"})
        EXPECT_FALSE(fs::exists(companion)) << companion;
}

}  // namespace
}  // namespace sorvane::robustness

namespace sorvane::robustness {
namespace {

// Uses the link to the collection from the fixture. Whether the command refuses or removes the
// link is left open, so its result is not looked at; what counts is that the file behind the link
// stays with its content.
TEST_F(HostileArgsTest, DeletingALinkToTheCollectionKeepsTheCollectionFile) {
    const CollectionState before = read_collection_state(collection);
    t.call("delete_database", {{"path", path("link-bestand.db")}});
    // Asked of the real path and not of the link. It stops the test on failure, because the lines
    // below open that file.
    ASSERT_TRUE(fs::is_regular_file(collection));
    EXPECT_EQ(read_collection_state(collection), before);
    // Opened by its real path again, as the delete call may have left another collection open or
    // none.
    t.ok("open_database", {{"path", collection.string()}});
    EXPECT_EQ(t.ok("get_cache_detail", {{"gcCode", "GC2T9RW"}})["gcCode"], "GC2T9RW");
}

// The shell reads each invoke message with the strict reader before the
// dispatch sees it; arguments nested past its limit never reach a command.
TEST_F(HostileArgsTest, MessageNestedTooDeeplyIsRefusedByTheReader) {
    // Written as text and not as a Json value, because the reader under test works on text. The
    // two braces opened here are closed at the end of the next line.
    std::string message = R"({"cmd":"save_app_settings","args":{"settings":)";
    // Every bracket is closed again, so the message is well formed and its depth of 100,000 arrays
    // is the only reason to refuse it.
    message += std::string(100000, '[') + std::string(100000, ']') + "}}";
    EXPECT_THROW(parse_json_strict(message), JsonSyntaxError);
    EXPECT_EQ(t.ok("get_db_status")["activePath"], collection.string());
}

}  // namespace
}  // namespace sorvane::robustness
