// Both example macros run on the case fixture: the text one over the filtered caches, the form one through a
// scripted answer of its form.
#include "macro_case_driver.h"
#include "db/schema.h"
#include "macros/macro_run.h"
#include "macros/macro_storage.h"
#include "testkit/testkit.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace sorvane::testing {
namespace {

// Gives each test its own collection file with the fixture rows, and runs a macro on it with fixed
// filtered and selected codes.
class MacroExamplesRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto conn = db::open_collection_connection(path);
        db::init_schema(conn);
        conn.exec(kMacroCaseFixtureSql);
        conn.exec("DELETE FROM caches WHERE gc_code = 'GCBAD'");  // caches() would fail on its text difficulty
    }
    // With no popup handler given, the handle stays empty, which is enough for the text example.
    MacroRunResult run(const std::string& code, MacroUiHandle ui = {}) {
        MacroRunInputs in;
        in.database_path = path;
        in.code = code;
        in.filtered_codes = {"GC100", "GC200", "GC300"};
        in.selected_codes = {"GC100"};
        in.ui = std::move(ui);
        return run_macro_script(in, std::make_shared<RunCancel>());
    }
    // A column name cannot be bound as a parameter, so the slot is formatted into the SQL while
    // the code is bound. An absent row and a NULL column both give nullopt.
    std::optional<std::string> user_data(int slot, const std::string& code) {
        auto conn = db::Connection::open(path);
        auto st = conn.prepare(fmt::format("SELECT user_data_{} FROM caches WHERE gc_code = ?1", slot));
        st.bind(1, code);
        return st.step() ? st.get_opt_text(0) : std::nullopt;
    }
    TempDir dir;
    // Built from dir, so it has to be declared after it: members are initialized in the order of
    // declaration.
    std::filesystem::path path = dir / "c.db";
};

// The expected lines follow from the fixture: GC100 has 60 favorite points, difficulty 2.5 and
// terrain 3, and GC300 is the only archived cache of the three filtered ones.
TEST_F(MacroExamplesRunTest, TheTextExampleMarksArchivedCachesAndNamesTopCaches) {
    MacroRunResult r = run(example_macro_code());
    ASSERT_TRUE(r.success) << r.error.value_or("");
    EXPECT_EQ(r.output, (std::vector<std::string>{
                            "Prüfe 3 gefilterte Caches...",
                            "★ Top-Cache: GC100 (60 FP, D2.5/T3.0) Erster",
                            "Markiert: GC300 Dritter (41.7 km)",
                            "----------------------------------------",
                            "Caches im 15-km-Umkreis: 0",
                            "Archivierte markiert (Benutzerdaten 4): 1",
                        }));
    EXPECT_EQ(r.changed_codes, std::vector<std::string>{"GC300"});
    EXPECT_EQ(user_data(4, "GC300"), "Archiviert (prüfen)");
}

// With at least 5 points asked for, GC100 with 60 and GC200 with exactly 5 are marked, so the
// limit is inclusive. GC200 is already found and passes because only_unfound is false; GC300 is
// archived and has no points.
TEST_F(MacroExamplesRunTest, TheFormExampleMarksWhatTheFormAsksFor) {
    std::vector<std::string> titles;
    MacroRunResult r = run(gui_example_macro_code(), [&](const MacroUiRequest& request) -> MacroUiAnswer {
        titles.push_back(request.title);
        // The first popup is the form and gets the values below. The later one shows the result
        // and only needs to be closed with ok.
        if (titles.size() > 1) return MacroUiResponse{"ok", Json::object(), false};
        return MacroUiResponse{"apply",
                               {{"source", "all"}, {"slot", "2"}, {"tag", "Top"}, {"min_fav", 5}, {"only_unfound", false},
                                {"skip_archived", true}},
                               false};
    });
    ASSERT_TRUE(r.success) << r.error.value_or("");
    EXPECT_EQ(titles, (std::vector<std::string>{"Caches interaktiv markieren", "Ergebnis"}));
    EXPECT_EQ(r.output.back(), "2 Caches in Benutzerdaten 2 markiert.");
    EXPECT_EQ(r.changed_codes, (std::vector<std::string>{"GC100", "GC200"}));
    EXPECT_EQ(user_data(2, "GC200"), "Top");
}

}  // namespace
}  // namespace sorvane::testing
