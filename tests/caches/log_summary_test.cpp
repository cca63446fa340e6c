/*
 * Tests how a cache's logs are folded, one call per log, into a summary with counts, dates, a
 * streak and a maintenance flag. The order of the calls carries meaning: logs go in newest first,
 * so the first find or reset seen settles what the older logs may still change. The class of a
 * log's type and its normalised date are tested on their own first, then the tally built on them,
 * and last the step that puts a summary on a cache record.
 */
#include "db/caches/log_summary.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvane::caches {
namespace {

struct Log {
    std::string date;
    std::string type;
};

// Feeds the logs in the order given without sorting, so a test must list them newest first.
LogSummary tally_newest_first(const std::vector<Log>& logs) {
    LogSummary s;
    for (const auto& l : logs) tally_log(s, l.date, l.type, "finder");
    return s;
}

// The cases expect "Found it" to be a find even with more text after it, while "Needs Maintenance"
// followed by more text has no class. The no-break space before "Attended" shows that trimming
// covers more than ASCII white space.
TEST(LogClassTest, TrimsWhiteSpaceAndLowersAsciiBeforeMatching) {
    struct Case {
        const char* type;
        LogClass expected;
    } cases[] = {
        {"Found it", LogClass::Found},
        {" FOUND IT ", LogClass::Found},
        {"Found it (Lab)", LogClass::Found},
        {"\u00a0Attended\t", LogClass::Found},
        {"Webcam Photo Taken", LogClass::Found},
        {"Didn't find it", LogClass::DidNotFind},
        {"DIDNT FIND IT", LogClass::DidNotFind},
        {"DNF", LogClass::DidNotFind},
        {"Enable Listing", LogClass::ListingReset},
        {"Owner Maintenance", LogClass::ListingReset},
        {"Needs Archived", LogClass::MaintenanceRequest},
        {"needs maintenance", LogClass::MaintenanceRequest},
        {"Write note", LogClass::None},
        {"Temporarily Disable Listing", LogClass::None},
        {"archive", LogClass::None},
        {"", LogClass::None},
        {"Found it and a very long explanation of why it took so long", LogClass::Found},
        {"Needs Maintenance and a very long text that makes it no class", LogClass::None},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_log_type(c.type), c.expected) << "'" << c.type << "'";
}

// Only a text in the year-month-day form with two-digit month and day loses its time. "2024-5-1"
// does not have that form and stays as it is; a blank text becomes empty.
TEST(LogDateTest, KeepsTheDayOfIsoDatesAndOtherTextsWhole) {
    struct Case {
        const char* stored;
        const char* normalised;
    } cases[] = {
        {"2024-05-01T18:30:00Z", "2024-05-01"},
        {"  2024-05-01T18:30:00Z \n", "2024-05-01"},
        {"2024-05-01", "2024-05-01"},
        {"05/01/2024", "05/01/2024"},
        {"2024-5-1", "2024-5-1"},
        {"   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(normalized_log_date(c.stored), c.normalised) << "'" << c.stored << "'";
}

// In the first case the two newest did-not-finds count, the note between them neither counts nor
// ends the streak, and the find of 2024-04-01 ends it. The did-not-find of 2024-03-01 is older
// than that find, so the result is 2, not 3.
TEST(TallyLogTest, DidNotFindStreakCountsUntilTheNewestFindOrReset) {
    struct Case {
        std::vector<Log> logs;
        uint64_t streak;
    } cases[] = {
        {{{"2024-04-04", "Didn't find it"}, {"2024-04-03", "Write note"}, {"2024-04-02", "DNF"}, {"2024-04-01", "Found it"}, {"2024-03-01", "DNF"}}, 2},
        {{{"2024-04-04", "Enable Listing"}, {"2024-04-03", "Didn't find it"}}, 0},
        {{{"2024-04-04", "Found it"}, {"2024-04-03", "Didn't find it"}}, 0},
        {{{"2024-04-04", "DNF"}, {"2024-04-03", "DNF"}, {"2024-04-02", "DNF"}}, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(tally_newest_first(c.logs).consecutive_dnf_count, c.streak);
}

// Whichever comes first in the newest-first order wins: an owner's maintenance hides an older
// request, but not a newer one. A find is no reset, so the request below the find in the last case
// still counts.
TEST(TallyLogTest, MaintenanceRequestCountsOnlyWithoutANewerReset) {
    EXPECT_FALSE(tally_newest_first({{"2024-04-02", "Owner Maintenance"}, {"2024-04-01", "Needs Maintenance"}})
                     .has_needs_maintenance);
    EXPECT_TRUE(tally_newest_first({{"2024-04-02", "Needs Maintenance"}, {"2024-04-01", "Owner Maintenance"}})
                    .has_needs_maintenance);
    EXPECT_TRUE(tally_newest_first({{"2024-04-02", "Found it"}, {"2024-04-01", "Needs Archived"}}).has_needs_maintenance);
}

// The did-not-find makes the streak 1, and the undated find ends it without giving a date. The
// next find supplies 2023-07-01 with its time cut off, and the oldest did-not-find no longer
// counts.
TEST(TallyLogTest, LastFoundDateSkipsBlankDatesButTheBlankFindEndsTheStreak) {
    auto s = tally_newest_first({{"2024-02-01", "DNF"}, {"  ", "Found it"}, {"2023-07-01T10:00:00", "Found it"}, {"2023-06-01", "DNF"}});
    EXPECT_EQ(s.last_found_date, "2023-07-01");
    EXPECT_EQ(s.last_log_date, "2024-02-01");
    EXPECT_EQ(s.consecutive_dnf_count, 1u);
    EXPECT_EQ(s.recent_logs[1].log_date, "");
}

// The loop runs from 7 down to 1, so F7 to F3 fill the list, and F2 and F1 only raise log_count.
TEST(TallyLogTest, KeepsTheNewestFiveOfSevenUnchanged) {
    LogSummary s;
    for (int i = 7; i >= 1; --i) tally_log(s, "2024-01-0" + std::to_string(i), " Write note ", "F" + std::to_string(i));
    EXPECT_EQ(s.log_count, 7u);
    // Has to stop the test on failure, since front() and back() of an empty vector are undefined.
    ASSERT_EQ(s.recent_logs.size(), 5u);
    EXPECT_EQ(s.recent_logs.front().finder, "F7");
    EXPECT_EQ(s.recent_logs.back().finder, "F3");
    EXPECT_EQ(s.recent_logs.front().log_type, " Write note ");  // the type as stored
}

// The log without a date still enters the recent logs, with an empty text as its date.
TEST(TallyLogTest, BlankDateGivesNoLastLogDate) {
    auto s = tally_newest_first({{"", "Write note"}});
    EXPECT_FALSE(s.last_log_date.has_value());
    EXPECT_EQ(s.recent_logs.at(0).log_date, "");
}

// The empty summary holds no request, so the flag can only come from the attributes: number 42
// with true sets it, 42 with false does not.
TEST(AttachLogSummaryTest, AppliedNeedsMaintenanceAttributeSetsTheFlag) {
    struct Case {
        std::vector<AttributeRef> attributes;
        bool expected;
    } cases[] = {
        {{{42, true}}, true},
        {{{42, false}}, false},
        {{{41, true}}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        CacheRecord r;
        r.attributes = c.attributes;
        attach_log_summary(r, LogSummary{});
        EXPECT_EQ(r.has_needs_maintenance, c.expected);
    }
}

}  // namespace
}  // namespace sorvane::caches
