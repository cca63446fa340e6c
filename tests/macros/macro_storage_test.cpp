// The macro folder commands and the capability check, through the dispatch.
#include "macros/macro_storage.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <utime.h>

namespace sorvane::testing {
namespace {

namespace fs = std::filesystem;

// Runs the macro commands through the dispatch and compares their answers with the files in the
// "macros" folder of the test's data directory. The helpers seed that folder directly and read
// files back byte for byte, so a test can set up a state that no command would produce. Besides
// listing, saving, deleting, exporting and importing, the tests cover the name rule, called
// directly, and the check that lists a script's browser calls.
class MacroStorageTest : public ::testing::Test {
protected:
    fs::path folder() const { return t.data_dir() / "macros"; }
    // Creates the parent folders, so a test can seed files before any command has made the macro
    // folder. The stream is a temporary and closes with the statement, so the text is on disk when
    // the next command reads it.
    void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Binary, so line ends and byte order marks compare as stored. A missing file reads as an
    // empty text.
    std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> names(const Json& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e["name"]);
        return out;
    }
    TestApp t;
};

TEST(MacroNameRule, Table) {
    struct Row {
        const char* given;
        const char* stored;  // nullptr: refused with `error`
        const char* error;
    };
    // Outer spaces and one .rhai or .RHAI go first; if nothing is left, the name counts as
    // missing. Other characters then become underscores and outer dots are dropped, so "../x"
    // turns into ".._x" and then "_x". Two dots still inside, as in "a..b", or nothing left, as
    // with "...", make the name invalid. ".a ." keeps its inner space because spaces are not
    // trimmed again after the dots.
    const Row rows[] = {
        {" Meine Tour.rhai ", "Meine Tour", nullptr},
        {"neu.RHAI", "neu", nullptr},
        {"neu.Rhai", "neu.Rhai", nullptr},
        {"a/b:c?", "a_b_c_", nullptr},
        {"Übersicht (neu)", "Übersicht _neu_", nullptr},
        {"../x", "_x", nullptr},
        {"ß²\tx", "ß²_x", nullptr},
        {".a .", "a ", nullptr},
        {"a..b", nullptr, "Ungültiger Makroname."},
        {"...", nullptr, "Ungültiger Makroname."},
        {".", nullptr, "Ungültiger Makroname."},
        {"", nullptr, "Bitte einen Makronamen eingeben."},
        {"   ", nullptr, "Bitte einen Makronamen eingeben."},
        {".rhai", nullptr, "Bitte einen Makronamen eingeben."},
    };
    for (const auto& row : rows) {
        std::string error;
        auto stored = validate_macro_name(row.given, &error);
        if (row.stored) {
            // A refusal is folded into the compared text, so a failure prints the reason instead
            // of an empty optional.
            EXPECT_EQ(stored.value_or("<refused: " + error + ">"), row.stored) << row.given;
        } else {
            EXPECT_FALSE(stored) << row.given;
            EXPECT_EQ(error, row.error) << row.given;
        }
    }
}

TEST_F(MacroStorageTest, AnEmptyFolderGetsTheExampleOnce) {
    Json list = t.ok("list_macros");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["name"], "Beispiel_Makro");
    EXPECT_EQ(list[0]["code"], t.ok("get_example_macro_code"));
    std::vector<std::string> keys;
    for (const auto& [k, v] : list[0].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "path", "code", "updatedAt"}));
    // A folder with only other files behaves the same.
    fs::remove(folder() / "Beispiel_Makro.rhai");
    write(folder() / "x.txt", "x");
    // A directory with the right extension is no macro, so the folder still counts as empty and
    // the example is written again.
    fs::create_directory(folder() / "y.rhai");
    EXPECT_EQ(names(t.ok("list_macros")), (std::vector<std::string>{"Beispiel_Makro"}));
}

TEST_F(MacroStorageTest, AnUnreadableExampleFileStays) {
    // These bytes are not valid UTF-8. The file is left out of the list, but it still occupies the
    // example's name and must not be overwritten.
    write(folder() / "Beispiel_Makro.rhai", "\xff\xfe kaputt");
    EXPECT_EQ(t.ok("list_macros"), Json::array());
    EXPECT_EQ(read(folder() / "Beispiel_Makro.rhai"), "\xff\xfe kaputt");
}

TEST_F(MacroStorageTest, ListingOrderExtensionsAndTimes) {
    // X.RHAI and x.Rhai differ only in case, so this needs a file system that tells them apart.
    for (const char* n : {"b.rhai", "A.rhai", "ä.rhai", "C.rhai", "X.RHAI", "x.Rhai"}) write(folder() / n, "// code");
    write(folder() / "bom.rhai", "\xEF\xBB\xBFprint(1);");
    write(folder() / "alt.rhai", "");
    // A time before 1970 would be negative; the list is expected to give 0 for it.
    struct utimbuf old{-100, -100};
    utime((folder() / "alt.rhai").c_str(), &old);
    Json list = t.ok("list_macros");
    // Sorted without regard to case, with "ä" after the plain letters. The extension is matched in
    // any case here, whereas the name rule leaves ".Rhai" in place.
    EXPECT_EQ(names(list), (std::vector<std::string>{"A", "alt", "b", "bom", "C", "X", "x", "ä"}));
    for (const auto& e : list) {
        if (e["name"] == "bom") {
            // Listing returns the byte order mark as stored; importing, tested below, removes it.
            EXPECT_EQ(e["code"], "\xEF\xBB\xBFprint(1);");
        } else if (e["name"] == "alt") {
            EXPECT_EQ(e["updatedAt"], 0);
        } else if (e["name"] == "A") {
            EXPECT_GT(e["updatedAt"].get<uint64_t>(), 1'600'000'000u);
        }
    }
}

TEST_F(MacroStorageTest, SaveReplacesAndDeleteIsQuietForMissingFiles) {
    Json first = t.ok("save_macro", {{"name", " Tour.rhai "}, {"code", "print(1);"}});
    EXPECT_EQ(first["name"], "Tour");
    EXPECT_EQ(first["path"], (folder() / "Tour.rhai").string());
    // " Tour.rhai " was stored as "Tour", so this save meets the same file and replaces it. The
    // CRLF has to survive unchanged.
    Json second = t.ok("save_macro", {{"name", "Tour"}, {"code", "print(2);\r\n"}});
    EXPECT_EQ(second["code"], "print(2);\r\n");
    EXPECT_EQ(read(folder() / "Tour.rhai"), "print(2);\r\n");
    // No temporary file is left beside it.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(folder())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
    EXPECT_EQ(t.err("save_macro", {{"name", "a..b"}, {"code", ""}}), "Ungültiger Makroname.");
    EXPECT_TRUE(t.ok("delete_macro", {{"name", "Tour"}}).is_null());
    EXPECT_FALSE(fs::exists(folder() / "Tour.rhai"));
    // The file is already gone, and deleting it again gives the same null answer.
    EXPECT_TRUE(t.ok("delete_macro", {{"name", "Tour"}}).is_null());
    EXPECT_EQ(t.err("delete_macro", {{"name", " "}}), "Bitte einen Makronamen eingeben.");
}

TEST_F(MacroStorageTest, ExportAddsTheExtensionOnlyWhenThereIsNone) {
    TempDir out;
    struct Row {
        std::string given, written;
    };
    // What counts as an extension follows std::filesystem: the leading dot of ".profil" starts
    // none, so .rhai is added, while "ende." has the extension "." and stays as given.
    const std::vector<Row> rows = {{(out / "tour").string(), (out / "tour.rhai").string()},
                                   {(out / "tour.txt").string(), (out / "tour.txt").string()},
                                   {(out / ".profil").string(), (out / ".profil.rhai").string()},
                                   {(out / "ende.").string(), (out / "ende.").string()}};
    for (const auto& row : rows) {
        EXPECT_EQ(t.ok("export_macro_file", {{"path", row.given}, {"code", "x"}}), row.written);
        EXPECT_EQ(read(row.written), "x");
    }
    // The folder "fehlt" does not exist and export does not create it, so the write fails.
    EXPECT_EQ(t.err("export_macro_file", {{"path", (out / "fehlt" / "a.rhai").string()}, {"code", "x"}})
                  .rfind("Makro konnte nicht exportiert werden: ", 0),
              0u);
}

TEST_F(MacroStorageTest, ImportNumbersNamesAndStopsAtAnUnreadableFile) {
    TempDir src;
    write(src / "Tour.rhai", "\xEF\xBB\xBFprint(1);");
    write(src / "....rhai", "a");
    write(src / ".rhai", "b");
    write(src / "bad.rhai", "\xff");
    write(folder() / "Tour.rhai", "alt");
    write(folder() / "Tour_2.rhai", "alt");
    // Tour and Tour_2 are taken, so the same source given twice becomes Tour_3 and Tour_4. "...."
    // and ".rhai" yield no usable name and fall back to Importiertes_Makro, numbered in the same
    // way.
    Json got = t.ok("import_macro_files", {{"paths", {(src / "Tour.rhai").string(), (src / "Tour.rhai").string(),
                                                      (src / "....rhai").string(), (src / ".rhai").string()}}});
    EXPECT_EQ(names(got), (std::vector<std::string>{"Tour_3", "Tour_4", "Importiertes_Makro", "Importiertes_Makro_2"}));
    EXPECT_EQ(got[0]["code"], "print(1);");
    EXPECT_EQ(read(folder() / "Tour.rhai"), "alt");

    const std::string missing = (src / "fehlt.rhai").string();
    EXPECT_EQ(t.err("import_macro_files", {{"paths", {(src / "bad.rhai").string()}}}).rfind("Makro-Datei '" + (src / "bad.rhai").string() + "' konnte nicht gelesen werden: ", 0), 0u);
    // Files are imported one after the other without undoing earlier ones: Tour.rhai is stored as
    // Tour_5 before the missing file stops the import.
    std::string e = t.err("import_macro_files", {{"paths", {(src / "Tour.rhai").string(), missing}}});
    EXPECT_EQ(e.rfind("Makro-Datei '" + missing + "' konnte nicht gelesen werden: ", 0), 0u) << e;
    EXPECT_TRUE(fs::exists(folder() / "Tour_5.rhai"));
    EXPECT_EQ(t.err("import_macro_files", {{"paths", Json::array()}}), "Keine Makro-Dateien zum Importieren ausgewählt.");
}

TEST_F(MacroStorageTest, TheExamplesAreGermanBanners) {
    for (const char* cmd : {"get_example_macro_code", "get_gui_example_macro_code"}) {
        const std::string code = t.ok(cmd);
        EXPECT_EQ(code.rfind("// ====", 0), 0u);
        // Holds the built-in texts to plain LF line ends.
        EXPECT_EQ(code.find('\r'), std::string::npos);
    }
    EXPECT_NE(std::string(t.ok("get_example_macro_code")).find("// Beispiel-Makro für Sorvane (Skriptsprache: Rhai)\n"), std::string::npos);
    EXPECT_NE(std::string(t.ok("get_gui_example_macro_code")).find("// Beispiel-GUI-Makro für Sorvane (Rhai + Popup-Formular)\n"), std::string::npos);
}

TEST_F(MacroStorageTest, CapabilityCheckTable) {
    struct Row {
        const char* code;
        std::vector<std::string> safe, privileged;
    };
    // A name is listed once, in order of first use. Text in comments and strings is skipped,
    // including after an escaped quote, and an unclosed comment or string swallows the rest. Names
    // match whole and by case, so my_browser_eval and browser_eval2 do not count, while a method
    // call or a function definition of that name does.
    const std::vector<Row> rows = {
        {"", {}, {}},
        {"browser_open(u); browser_text(); browser_open(v);", {"browser_open"}, {"browser_text"}},
        {"// browser_eval(x)\n/* browser_eval(x) */ \"browser_eval(x)\" 'browser_eval(' `browser_eval(${x})`", {}, {}},
        {"browser_eval (x)", {}, {"browser_eval"}},
        {"browser_eval\t(x)", {}, {"browser_eval"}},
        {"browser_eval\n(x)", {}, {}},
        {"sleep(1); browser_show();", {"browser_show"}, {}},
        {"browser_fill(a); browser_click(b); browser_fill(c);", {}, {"browser_fill", "browser_click"}},
        {"x.browser_click(); fn browser_html() {}", {}, {"browser_click", "browser_html"}},
        {"Browser_Eval(x); my_browser_eval(x); browser_eval2(x)", {}, {}},
        {"\"a\\\"browser_eval(\" browser_url()", {"browser_url"}, {}},
        {"/* open browser_eval(", {}, {}},
        {"\"open browser_eval(", {}, {}},
        {"send_to_project_gc([]) browser_wait_load()", {"send_to_project_gc"}, {"browser_wait_load"}},
    };
    for (const auto& row : rows) {
        Json r = t.ok("inspect_macro_capabilities", {{"code", row.code}});
        // The two flags follow from the lists: each is true exactly when its list has an entry.
        // Comparing text also checks the order of the keys.
        EXPECT_EQ(to_json_text(r), to_json_text(Json{{"usesSafeBrowser", !row.safe.empty()},
                                                     {"usesPrivilegedBrowser", !row.privileged.empty()},
                                                     {"safeBrowserCalls", row.safe},
                                                     {"privilegedBrowserCalls", row.privileged}}))
            << row.code;
    }
}

}  // namespace
}  // namespace sorvane::testing
