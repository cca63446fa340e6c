/*
 * Sends the commands for a cache's user flag and personal note through the test app, then reads
 * the rows back with SQL to see what was really stored. The two commands find their cache
 * differently: the flag needs the exact code, while the note also accepts another letter case as
 * long as only one cache fits. Refused commands are checked twice, by the text answered and by the
 * entry in the error log. The last test runs the same commands with no collection open.
 */
#include "cache_fixture.h"

namespace sorvane::caches::test {
namespace {

class UserMarksTest : public CacheStoreTest {
protected:
    // GC12345 starts without a flag; the test for clearing all flags relies on that.
    void SetUp() override {
        CacheStoreTest::SetUp();
        add_cache("GC12345");
    }
    Json note(const std::string& code, const Json& text) {
        return t.ok("set_cache_personal_note", {{"gcCode", code}, {"personalNote", text}});
    }
    // Looks the code up exactly, and the row must exist. A NULL note comes back as "<null>", which
    // tells it apart from an empty text.
    std::string stored_note(const std::string& code) {
        auto st = conn().prepare("SELECT personal_note FROM caches WHERE gc_code = ?1");
        st.bind(1, code);
        st.step();
        return st.get_opt_text(0).value_or("<null>");
    }
};

TEST_F(UserMarksTest, FlagMatchesTheCodeExactlyTheNoteIgnoringCase) {
    EXPECT_EQ(t.err("set_cache_user_flag", {{"gcCode", "gc12345"}, {"userFlag", true}}),
              "Cache 'gc12345' wurde nicht gefunden.");
    EXPECT_EQ(error_log_entries("cache.set_user_flag"), 1);
    EXPECT_EQ(note("gc12345", "found at night"), "found at night");
    EXPECT_EQ(stored_note("GC12345"), "found at night");
}

// true is sent twice because an update that changes nothing must still answer the stored value.
// The query needs no WHERE, as the collection holds a single cache.
TEST_F(UserMarksTest, FlagAnswersTheValueStoredAlsoWhenUnchanged) {
    for (bool flag : {true, true, false}) {
        EXPECT_EQ(t.ok("set_cache_user_flag", {{"gcCode", "GC12345"}, {"userFlag", flag}}), flag);
        EXPECT_EQ(query_int("SELECT user_flag FROM caches"), flag ? 1 : 0);
    }
}

TEST_F(UserMarksTest, ClearAllCountsEveryFlaggedRow) {
    EXPECT_EQ(t.ok("clear_all_user_flags"), 0);
    // A flag of 2 counts as set like a flag of 1. The answer is the number of rows, so 2 here and
    // not the sum 3.
    add_cache("GC2", "C", "user_flag = 2");
    add_cache("GC3", "C", "user_flag = 1");
    EXPECT_EQ(t.ok("clear_all_user_flags"), 2);
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM caches WHERE user_flag != 0"), 0);
}

TEST_F(UserMarksTest, NoteIsTrimmedAndBlankOrMissingClearsIt) {
    struct Case {
        Json sent;
        Json answered;
    } cases[] = {
        {"  note  ", "note"},
        {" \n\t\u3000", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        note("GC12345", "before");
        EXPECT_EQ(note("GC12345", c.sent), c.answered);
        EXPECT_EQ(stored_note("GC12345"), c.answered.is_null() ? "<null>" : c.answered.get<std::string>());
    }
    // Leaving the key out must clear the note just as an explicit null does.
    note("GC12345", "before");
    EXPECT_EQ(t.ok("set_cache_personal_note", {{"gcCode", "GC12345"}}), nullptr);
}

TEST_F(UserMarksTest, NoteOfCodesDifferingOnlyInCaseGoesToOneCacheOnly) {
    // From here on both spellings exist. Alone, GC12345 would also answer to gc12345, as the first
    // test shows; now the exact match must win.
    add_cache("gc12345");
    EXPECT_EQ(note("gc12345", "lower"), "lower");
    EXPECT_EQ(stored_note("gc12345"), "lower");
    EXPECT_EQ(stored_note("GC12345"), "<null>");
    EXPECT_EQ(note("GC12345", "upper"), "upper");
    EXPECT_EQ(stored_note("gc12345"), "lower");
    // No exact match and two case-blind ones: refused, nothing written.
    EXPECT_EQ(t.err("set_cache_personal_note", {{"gcCode", "Gc12345"}, {"personalNote", "mixed"}}),
              "Notiz für 'Gc12345' wurde nicht gespeichert: Mehrere Caches unterscheiden sich von diesem Code nur in "
              "der Groß-/Kleinschreibung.");
    EXPECT_EQ(stored_note("gc12345"), "lower");
    EXPECT_EQ(stored_note("GC12345"), "upper");
    // Only the refusal is logged; the two notes that were stored leave no entry.
    EXPECT_EQ(error_log_entries("cache.set_personal_note"), 1);
}

TEST_F(UserMarksTest, UnknownCodeIsNotFound) {
    EXPECT_EQ(t.err("set_cache_personal_note", {{"gcCode", "GC9"}, {"personalNote", "x"}}),
              "Cache 'GC9' wurde nicht gefunden.");
    EXPECT_EQ(error_log_entries("cache.set_personal_note"), 1);
}

TEST(UserMarksWithoutCollectionTest, EachCommandAnswersTheShortTextAndLogsIt) {
    struct Case {
        const char* command;
        Json args;
        const char* category;
    } cases[] = {
        {"set_cache_user_flag", {{"gcCode", "GC1"}, {"userFlag", true}}, "cache.set_user_flag"},
        {"clear_all_user_flags", Json::object(), "cache.clear_user_flags"},
        {"set_cache_personal_note", {{"gcCode", "GC1"}, {"personalNote", "x"}}, "cache.set_personal_note"},
    };
    for (const auto& c : cases) {
        // A new app for each case, so each command starts from the same state with no collection
        // open.
        sorvane::testing::TestApp fresh;
        separate_log_entries();
    EXPECT_EQ(fresh.err(c.command, c.args), "Keine aktive Datenbank geöffnet.");
        EXPECT_EQ(error_log_entries(fresh, c.category), 1) << c.command;
    }
}

}  // namespace
}  // namespace sorvane::caches::test
