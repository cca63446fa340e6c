/*
 * Pins down the command table from three sides: the rows of the real table built by
 * build_command_table, the rules CommandTable::add enforces on new rows, and the way a Dispatcher
 * answers from a table it is given. A lookup either matches a name exactly or yields a null
 * pointer, and a dispatch reports through found or its return value whether the command exists.
 * Argument errors take a separate path, to the responder, so a handled command can still end in a
 * rejection.
 */
#include "core/command.h"
#include "core/dispatch.h"
#include "program/setup.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

using namespace sorvane;
using sorvane::testing::TestApp;

// Which commands exist, their kinds and arguments are checked against the
// interface's list (frontend/src/host/commandTable.json, test
// CommandTable.MatchesTheInterfacesList); here only the bounds of the lookup.
TEST(CommandTable, NamesFitTheLookupsLengthBounds) {
    auto table = build_command_table();
    for (const auto& c : table.all()) {
        // Names run from 9 to 33 characters, with no name of 30 or 31. A new command outside these
        // lengths fails here.
        EXPECT_GE(c.name.size(), 9u) << c.name;
        EXPECT_LE(c.name.size(), 33u) << c.name;
        EXPECT_NE(c.name.size(), 30u);
        EXPECT_NE(c.name.size(), 31u);
    }
}

TEST(CommandTable, LookupIsExact) {
    auto table = build_command_table();
    EXPECT_NE(table.find("run_macro"), nullptr);
    // Near misses of a real name: other case, a trailing blank, one character short (8, below the
    // minimum of 9), and empty. The last three have 32, 30 and 31 characters, so both the unused
    // lengths and a used one are tried.
    for (const char* name : {"Run_macro", "run_macro ", "run_macr", "RUN_MACRO", "", "gc_browser_start_pgc_vgps_imporX",
                             "abcdefghijklmnopqrstuvwxyzabcd", "abcdefghijklmnopqrstuvwxyzabcde"}) {
        EXPECT_EQ(table.find(name), nullptr) << name;
    }
}

TEST(Dispatch, UnknownCommandIsNotHandled) {
    TestApp t;
    EXPECT_FALSE(t.call("no_such_command").found);
}

// Every command of the program has its handler now; a placeholder row still
// checks its arguments before it answers.
TEST(Dispatch, APlaceholderAnswersNotYetAvailableAfterReadingItsArguments) {
    // Both outcomes land in the same text, so a wrong resolve shows up as "resolved" in the
    // comparison.
    struct Answer : Responder {
        void resolve(const Json&) override { text = "resolved"; }
        void reject(const std::string& error) override { text = error; }
        std::string text;
    };
    TestApp t;
    CommandTable table;
    table.add("later_command", CommandKind::Sync, {{"listName", ArgType::String}}, not_yet_available);
    Dispatcher dispatcher(t.app(), std::move(table));
    auto answer = std::make_shared<Answer>();
    // dispatch returns true although the arguments are refused: the result says that the command
    // was found, not that it succeeded.
    ASSERT_TRUE(dispatcher.dispatch({"later_command", Json::object(), "main", answer}));
    EXPECT_EQ(answer->text,
              "invalid args `listName` for command `later_command`: command later_command missing required key listName");
    ASSERT_TRUE(dispatcher.dispatch({"later_command", {{"listName", "x"}}, "main", answer}));
    EXPECT_EQ(answer->text, "Diese Funktion ist noch nicht verfügbar.");
}

TEST(CommandTable, RefusesANameTwiceAndNamesTheLookupCannotFind) {
    CommandTable table;
    table.add("sample_command", CommandKind::Sync, {}, not_yet_available);
    EXPECT_THROW(table.add("sample_command", CommandKind::Async, {}, not_yet_available), std::logic_error);
    EXPECT_THROW(table.add("short", CommandKind::Sync, {}, not_yet_available), std::logic_error);
    // 34 is one above the longest permitted name; "short" above has five characters and fails at
    // the other end.
    EXPECT_THROW(table.add(std::string(34, 'x'), CommandKind::Sync, {}, not_yet_available), std::logic_error);
    // The refused rows must leave no trace, and the first sample_command stays.
    EXPECT_EQ(table.all().size(), 1u);
}
