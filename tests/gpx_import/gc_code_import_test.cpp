// import_gc_codes: which codes are valid, de-duplication, codes already
// stored in any letter case, and the row a new code gets.
#include "import_fixture.h"
#include "core/user_error.h"

#include <gmock/gmock.h>

namespace sorvane::gpx::test {
namespace {

using ::testing::ElementsAre;

class GcCodeImportTest : public ImportTest {
protected:
    // Calls the command by name with JSON arguments; leaving out user_data sends userData1 as
    // null.
    Json import_codes(const std::vector<std::string>& codes, const Json& user_data = nullptr) {
        return t.ok("import_gc_codes", {{"gcCodes", codes}, {"userData1", user_data}});
    }
};

// A code is trimmed and upper-cased before it is checked, so the three spellings of GC12AB count
// once. Accepted lengths run from GC1 (3 characters) to GC12345678 (10); the bare prefix and the
// 11 characters of GC12345678X are refused, as are a hyphen, an umlaut or a space inside. Refused
// codes don't enter totalUnique.
TEST_F(GcCodeImportTest, CodesAreNormalisedValidatedAndCountedOnce) {
    const struct {
        std::vector<std::string> input;
        std::vector<std::string> inserted;
    } cases[] = {
        {{"gc12ab", "  GC12AB  ", "GC12AB", "XY123"}, {"GC12AB"}},
        {{"G", "GC", "GC1", "GC12345678X", "GC12345678"}, {"GC1", "GC12345678"}},
        {{"GC-12A", "GC12Ä", "GC 12", "\tgc9\n"}, {"GC9"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        // front() on an empty vector is undefined, so the case without codes gets its own label.
        SCOPED_TRACE(c.input.empty() ? "empty" : c.input.front());
        // totalInDb counts the whole table; rows left from the case before would spoil it.
        exec("DELETE FROM caches");
        const Json result = import_codes(c.input);
        EXPECT_EQ(result["totalUnique"], c.inserted.size());
        EXPECT_EQ(result["inserted"], c.inserted.size());
        EXPECT_EQ(result["alreadyExists"], 0);
        EXPECT_EQ(result["insertedCodes"], Json(c.inserted));
        EXPECT_EQ(result["totalInDb"], c.inserted.size());
    }
}

TEST_F(GcCodeImportTest, ANewCodeGetsAPlaceholderRow) {
    const Json result = import_codes({"gc77zz"}, "  list 1 ");
    // Comparing the dumped text also fixes the order of the keys.
    EXPECT_EQ(result.dump(),
              R"({"totalUnique":1,"inserted":1,"alreadyExists":0,"insertedCodes":["GC77ZZ"],"totalInDb":1})");
    // cache_column gives the value as an SQL literal, hence the quotes inside the expected string.
    // The 100 is three flags joined: available 1, archived 0, found 0.
    EXPECT_EQ(cache_column("GC77ZZ",
                           "name || '|' || cache_type || '|' || container || '|' || lat || '|' || lon || '|' || "
                           "available || archived || found || '|' || url || '|' || user_data_1"),
              "'GC77ZZ|Unknown|Unknown|0.0|0.0|100|https://coord.info/GC77ZZ|list 1'");
    EXPECT_EQ(count("SELECT COUNT(*) FROM cache_desc_pending"), 1);
}

TEST_F(GcCodeImportTest, StoredCodesInAnyCaseAreLeftAsTheyAre) {
    exec("INSERT INTO caches (gc_code, name, lat, lon, user_data_1) VALUES ('gc77zz', 'kept', 1, 2, 'old')");
    const Json result = import_codes({"GC77ZZ", "GC88"}, "new");
    EXPECT_EQ(result["alreadyExists"], 1);
    // The list holds the new code alone, while totalInDb below also counts the old row: 1 + 1 = 2.
    EXPECT_EQ(result["insertedCodes"], Json({"GC88"}));
    EXPECT_EQ(result["totalInDb"], 2);
    EXPECT_EQ(cache_column("gc77zz", "name || '|' || user_data_1"), "'kept|old'");
}

TEST_F(GcCodeImportTest, BlankUserDataIsStoredAsNull) {
    import_codes({"GC1"}, "   ");
    EXPECT_EQ(cache_column("GC1", "user_data_1"), "NULL");
}

TEST_F(GcCodeImportTest, AFailingInsertAddsNothing) {
    // The trigger lets GC1 pass and stops at GC2, the later code, so the count of 0 below shows
    // that the call is undone as a whole.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON caches WHEN NEW.gc_code = 'GC2' BEGIN SELECT RAISE(ABORT, 'boom'); END");
    EXPECT_EQ(t.err("import_gc_codes", {{"gcCodes", {"GC1", "GC2"}}, {"userData1", nullptr}}),
              "Fehler beim Einfügen von GC2: boom");
    EXPECT_EQ(count("SELECT COUNT(*) FROM caches"), 0);
}

TEST_F(GcCodeImportTest, WithoutACollectionItRefuses) {
    // A second app in which no collection was opened, unlike the fixture's t.
    sorvane::testing::TestApp fresh;
    EXPECT_EQ(fresh.err("import_gc_codes", {{"gcCodes", {"GC1"}}, {"userData1", nullptr}}), kNoActiveDbLong);
}

}  // namespace
}  // namespace sorvane::gpx::test
