// Saving found Adventure Lab stages into a real collection file: the LAB
// numbering, matching stored rows by name and day (each row once), the day
// that gains its time, finds without a day, and the all-or-nothing step.
#include "core/user_error.h"
#include "db/caches/lab_finds.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace sorvane::testing {
namespace {

using caches::LabFind;
using caches::LabsImportSummary;

// The form a found day takes once it is saved: the day with 23:50 UTC. The tests use it both as
// input and as the expected gain of a row that held the bare day.
constexpr const char* kDay = "2023-05-12T23:50:00Z";

// GoogleTest builds a new fixture for each test, so each starts with an empty collection and LAB
// numbers left by one test cannot shift those of the next.
struct LabFindsTest : ::testing::Test {
    LabFindsTest() { t.ok("create_database", {{"name", "Labs"}}); }

    // Writes the row by SQL instead of through an import, so that a test can choose codes the
    // numbering would not produce itself, such as "lab2" or one with blanks around it. A null
    // found_date is stored as SQL NULL, which is how a find without a day looks.
    void stored(const std::string& code, const std::string& name, const char* found_date,
                const char* type = "Adventure Lab") {
        auto g = t.app().state().lock();
        auto st = g->connection->prepare(
            "INSERT INTO caches (gc_code, name, cache_type, lat, lon, found, found_date) VALUES (?1, ?2, ?3, 0, 0, 1, ?4)");
        st.bind(1, code).bind(2, name).bind(3, type);
        if (found_date) st.bind(4, found_date); else st.bind_null(4);
        st.run();
    }
    LabsImportSummary save(const std::vector<LabFind>& finds, uint64_t pages = 1) {
        // The lock is held for the whole save and released on return, so a test must not hold it
        // when it calls this.
        auto g = t.app().state().lock();
        return caches::save_lab_finds(g->connection.get(), finds, pages);
    }
    // code -> "name|found_date" of every Adventure Lab row, through the cache list.
    std::map<std::string, std::string> labs() {
        std::map<std::string, std::string> out;
        for (const auto& c : t.ok("get_caches")) {
            // Rows of other types are left out, which lets a test store "Traditional Cache" rows
            // as mere holders of codes and then compare the new rows alone.
            if (c["cacheType"] != "Adventure Lab") continue;
            EXPECT_EQ(c["found"], true);
            out[c["gcCode"].get<std::string>()] =
                c["name"].get<std::string>() + "|" + (c["foundDate"].is_null() ? "null" : c["foundDate"].get<std::string>());
        }
        return out;
    }
    TestApp t;
};

TEST_F(LabFindsTest, NewRowsTakeTheNumbersAfterTheHighestLabCode) {
    // The codes in use count whatever the type of their cache and however they are written. Of
    // these rows LAB7 has the highest number that can be counted, so the new rows start at LAB8;
    // LAB3X and the oversized number do not move the start.
    stored("LAB1", "Eins", nullptr, "Traditional Cache");
    stored("lab2", "Zwei", nullptr, "Traditional Cache");
    stored("LAB7", "Sieben", nullptr, "Traditional Cache");
    stored("LAB3X", "Drei X", nullptr, "Traditional Cache");
    stored(" lab99999999999999999999 ", "Riesig", nullptr, "Traditional Cache");  // too large to count: blocks itself
    // The finds are saved in another order than given: A and C with their days take LAB8 and LAB9,
    // then B without one takes LAB10. The bare day of C gains its 23:50 on the way.
    const auto s = save({{"Neu: A", kDay}, {"Neu: B", std::nullopt}, {"Neu: C", "2023-05-13"}}, 3);
    EXPECT_EQ(s.pages, 3u);
    EXPECT_EQ(s.scraped, 3u);
    EXPECT_EQ(s.imported, 3u);
    EXPECT_EQ(s.skipped, 0u);
    // After LAB7; the find without a day comes last.
    EXPECT_EQ(labs(), (std::map<std::string, std::string>{{"LAB8", "Neu: A|2023-05-12T23:50:00Z"},
                                                           {"LAB9", "Neu: C|2023-05-13T23:50:00Z"},
                                                           {"LAB10", "Neu: B|null"}}));
    auto g = t.app().state().lock();
    // Reads the row directly to check the columns that labs() does not show: no container,
    // latitude 0, available, not archived, found, and an import time set.
    auto st = g->connection->prepare(
        "SELECT container, lat, lon, available, archived, found, imported_at IS NOT NULL FROM caches WHERE gc_code='LAB8'");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get_text(0), "");
    EXPECT_EQ(st.get_double(1), 0.0);
    EXPECT_EQ(st.get_int(3), 1);
    EXPECT_EQ(st.get_int(4), 0);
    EXPECT_EQ(st.get_int(5), 1);
    EXPECT_EQ(st.get_int(6), 1);
}

TEST_F(LabFindsTest, AStoredRowOfTheSameNameAndDayIsMatchedOnceAndGainsTheTime) {
    // LAB1 holds a bare day and may gain the time; LAB2 already has a time, 08:00, which must
    // survive the match. In both the stored spelling of the name stays, although the find is
    // written differently.
    stored("LAB1", "Altstadt: Brunnen", "2023-05-12");
    stored("LAB2", "Altstadt: Turm", "2023-05-12T08:00:00Z");
    const auto s = save({{"ALTSTADT: brunnen", kDay},
                         {"  Altstadt: Turm ", kDay},
                         {"Altstadt: Brunnen", kDay},   // the stored row is taken: a second find is new
                         {"Altstadt: Turm", "2023-05-14T23:50:00Z"}});  // another day: new
    EXPECT_EQ(s.skipped, 2u);
    EXPECT_EQ(s.imported, 2u);
    EXPECT_EQ(labs(), (std::map<std::string, std::string>{{"LAB1", "Altstadt: Brunnen|2023-05-12T23:50:00Z"},
                                                           {"LAB2", "Altstadt: Turm|2023-05-12T08:00:00Z"},
                                                           {"LAB3", "Altstadt: Brunnen|2023-05-12T23:50:00Z"},
                                                           {"LAB4", "Altstadt: Turm|2023-05-14T23:50:00Z"}}));
}

TEST_F(LabFindsTest, RunningTwiceInsertsNothingTheSecondTime) {
    // The find without a day matters here: on the second run it has to match the row that the
    // first run stored with a null date, or each run would add it again.
    const std::vector<LabFind> finds{{"A: 1", kDay}, {"A: 2", std::nullopt}, {"B", "2023-06-01T23:50:00Z"}};
    EXPECT_EQ(save(finds).imported, 3u);
    const auto again = save(finds);
    EXPECT_EQ(again.imported, 0u);
    EXPECT_EQ(again.skipped, 3u);
    EXPECT_EQ(labs().size(), 3u);
}

TEST_F(LabFindsTest, FindsWithoutADayTakeTheOldestRowOfTheirNameThatIsLeft) {
    stored("LAB1", "See: Steg", "2022-01-01T23:50:00Z");
    stored("LAB2", "See: Steg", "2023-01-01T23:50:00Z");
    // The outcome by row: the dated find takes LAB2, the first undated one takes LAB1 as the
    // oldest left, and the second finds no row and becomes LAB4. "Wald" matches LAB3, which makes
    // three skipped and one imported.
    stored("LAB3", "Wald", nullptr);
    // The dated find keeps its own row (LAB2) even though it comes after the undated ones.
    const auto s = save({{"see: steg", std::nullopt},
                         {"See: Steg", std::nullopt},
                         {"See: Steg", "2023-01-01T23:50:00Z"},
                         {"Wald", std::nullopt}});
    EXPECT_EQ(s.skipped, 3u);
    EXPECT_EQ(s.imported, 1u);
    const auto rows = labs();
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.at("LAB4"), "See: Steg|null");
    // A match by a find without a day must not clear the date the row already has.
    EXPECT_EQ(rows.at("LAB1"), "See: Steg|2022-01-01T23:50:00Z");
}

TEST_F(LabFindsTest, ADatedFindGivesAStoredRowWithoutADayItsDate) {
    stored("LAB1", "Wald", nullptr);
    const auto s = save({{"Wald", kDay}});
    // The row is updated, yet it counts as skipped, because imported counts new rows only.
    EXPECT_EQ(s.skipped, 1u);
    EXPECT_EQ(labs(), (std::map<std::string, std::string>{{"LAB1", "Wald|2023-05-12T23:50:00Z"}}));
}

TEST_F(LabFindsTest, UnnamedFindsCountOnlyAsScraped) {
    // A name of blanks counts as no name. Scraped may therefore exceed imported plus skipped: here
    // 3 against 1 and 0.
    const auto s = save({{"  ", kDay}, {"", std::nullopt}, {"X", std::nullopt}});
    EXPECT_EQ(s.scraped, 3u);
    EXPECT_EQ(s.imported, 1u);
    EXPECT_EQ(s.skipped, 0u);
}

TEST_F(LabFindsTest, AFailedRowWritesNothingAndNamesTheStage) {
    stored("LAB1", "Alt", "2023-05-12");
    {
        // The block gives the lock back before save() takes it.
        auto g = t.app().state().lock();
        // The trigger lets the third insert fail inside SQLite; its text "nein" must come back at
        // the end of the error message.
        g->connection->exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON caches WHEN NEW.name = 'Boom' BEGIN SELECT RAISE(ABORT, 'nein'); END");
    }
    try {
        save({{"Alt", kDay}, {"Gut", kDay}, {"Boom", kDay}});
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_EQ(std::string(e.what()), "Adventure Lab 'Boom' konnte nicht gespeichert werden: nein");
    }
    // "Alt" would have gained its time and "Gut" would have been inserted before "Boom" failed.
    // The bare day of LAB1 and the absence of "Gut" show that updates and inserts are both rolled
    // back.
    EXPECT_EQ(labs(), (std::map<std::string, std::string>{{"LAB1", "Alt|2023-05-12"}}));
    try {
        // Without a connection the call fails even when there is nothing to save.
        caches::save_lab_finds(nullptr, {}, 0);
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_EQ(std::string(e.what()), kNoActiveDbLong);
    }
}

}  // namespace
}  // namespace sorvane::testing
