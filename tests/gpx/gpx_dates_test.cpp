/*
 * Pins down, mostly with tables, how date texts of GPX files are normalized, how UTC log times
 * become Pacific times, and the calendar arithmetic, log id parsing and log type matching. Dates
 * go in and come out as text, and nullopt stands for a text that cannot be read. The tables stream
 * their input into the failure message, so a failing row names itself while the rest still run.
 */
#include "gpx/gpx_dates.h"

#include <gtest/gtest.h>

namespace sorvane::gpx {
namespace {

using Maybe = std::optional<std::string>;

// An offset is kept as written, with or without a colon, when it has hours and minutes. An hour
// without minutes is no time, so only the date is left.
TEST(NormalizeGpxTime, Table) {
    const struct {
        const char* in;
        Maybe out;
    } cases[] = {
        {"2021-07-04T18:22:05.123Z", "2021-07-04T18:22:05Z"},
        {"2021-07-04 18:22", "2021-07-04T18:22:00Z"},
        {"2021-07-04T18:22:05+02:00", "2021-07-04T18:22:05+02:00"},
        {"2021-07-04T18:22:05+02", "2021-07-04T18:22:05Z"},
        {"2021-07-04T18:22:05-0700", "2021-07-04T18:22:05-0700"},
        {"2021-07-04T18:22:05", "2021-07-04T18:22:05Z"},
        {"2021-07-04t18:22:05z", "2021-07-04T18:22:05Z"},
        {"2021-07-04", "2021-07-04"},
        {"  2021-07-04  ", "2021-07-04"},
        {"2021-07-04T18", "2021-07-04"},
        {"2021-07-04Tnoon", "2021-07-04"},
        {"2021-07-04T18:22:5", "2021-07-04T18:22:00Z"},       // one digit of seconds: none
        {"2006-03-26T03:55:00.917", "2006-03-26T03:55:00Z"},  // fraction, no zone
        {"2021-13-45T99:99:00Z", "2021-13-45T99:99:00Z"},     // no range checks
        {"0000-00-00T10:00:00Z", std::nullopt},
        {"21-07-04", std::nullopt},
        {"2021/07/04", std::nullopt},
        {"", std::nullopt},
        {"2021-07-0", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_gpx_time(c.in), c.out) << c.in;
}

// The clock moves by the Pacific offset in force at that moment: 05:00 UTC on 4 January less 8
// hours is 21:00 on 3 January. Exactly midnight UTC stays as it is, so its day does not slip back,
// and a time with a numeric offset or a bare date passes through unchanged.
TEST(NormalizeLogDate, TurnsUtcTimesIntoPacificTime) {
    const struct {
        const char* in;
        Maybe out;
    } cases[] = {
        {"2021-07-04T18:22:05Z", "2021-07-04T11:22:05-07:00"},
        {"2021-01-04T05:00:00Z", "2021-01-03T21:00:00-08:00"},  // back across midnight
        {"2021-07-04T00:00:00Z", "2021-07-04T00:00:00Z"},       // midnight stays
        {"2021-07-04T18:22:05", "2021-07-04T11:22:05-07:00"},   // no zone counts as UTC
        {"2021-07-04T18:22:05+02:00", "2021-07-04T18:22:05+02:00"},
        {"2021-07-04", "2021-07-04"},
        {"2021-03-01T03:00:00Z", "2021-02-28T19:00:00-08:00"},
        {"2020-03-01T03:00:00Z", "2020-02-29T19:00:00-08:00"},  // leap day
        {"2021-01-01T01:00:00Z", "2020-12-31T17:00:00-08:00"},  // back into the old year
        {"garbage", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_log_date(c.in), c.out) << c.in;
}

// The hour is in UTC, and pairs of rows hold the last hour before a switch and the first one after
// it. Clocks change at 02:00 local time, which is 10:00 UTC in spring (offset -8) but 09:00 UTC in
// autumn (offset -7).
TEST(PacificUtcOffset, DaylightSavingBordersBeforeAndFrom2007) {
    const struct {
        int year, month, day, hour, offset;
    } cases[] = {
        {2006, 4, 2, 9, -8},   {2006, 4, 2, 10, -7},   // first Sunday of April, 10:00 UTC
        {2006, 10, 29, 8, -7}, {2006, 10, 29, 9, -8},  // last Sunday of October, 09:00 UTC
        {2007, 3, 11, 9, -8},  {2007, 3, 11, 10, -7},  // second Sunday of March
        {2007, 11, 4, 8, -7},  {2007, 11, 4, 9, -8},   // first Sunday of November
        {2021, 1, 15, 12, -8}, {2021, 7, 15, 12, -7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pacific_utc_offset(c.year, c.month, c.day, c.hour), c.offset)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":00";
}

TEST(CivilCalendar, KnownDaysAndInverse) {
    EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
    EXPECT_EQ(days_from_civil(2000, 3, 1), 11017);
    EXPECT_EQ(days_from_civil(1969, 12, 31), -1);
    EXPECT_EQ(days_from_civil(0, 3, 1), -719468);
    // Runs from about the year -220 to about 4160, so the inverse is also tried on negative day
    // numbers and years before 0. ASSERT stops at the first mismatch instead of reporting
    // hundreds.
    for (std::int64_t day = -800000; day <= 800000; day += 997) {
        const CivilDate date = civil_from_days(day);
        ASSERT_EQ(days_from_civil(date.year, date.month, date.day), day);
    }
    const CivilDate negative = civil_from_days(days_from_civil(-1, 12, 31));
    EXPECT_EQ(negative.year, -1);
    EXPECT_EQ(negative.month, 12);
    EXPECT_EQ(negative.day, 31);
}

// A plus sign and surrounding blanks are accepted. The largest 64-bit value still counts, while a
// number too large for the type gives nullopt rather than a clamped id.
TEST(ParseLogId, OnlyNumbersAboveZero) {
    const struct {
        const char* in;
        std::optional<std::int64_t> out;
    } cases[] = {
        {"0", std::nullopt},    {"-5", std::nullopt},  {"", std::nullopt},
        {"12a", std::nullopt},  {"+42", 42},           {" 900 ", 900},
        {"99999999999999999999", std::nullopt},        {"9223372036854775807", 9223372036854775807},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_log_id(c.in), c.out) << c.in;
}

// The whole trimmed text has to match: "Found" alone is not enough, and "Will Attend" does not
// count as "Attended".
TEST(IsFoundLogType, ThreeTypesInAnyCase) {
    for (const char* yes : {"Found it", " FOUND IT ", "Attended", "attended", "Webcam Photo Taken"})
        EXPECT_TRUE(is_found_log_type(yes)) << yes;
    for (const char* no : {"Didn't find it", "Write note", "Found", "Will Attend", ""})
        EXPECT_FALSE(is_found_log_type(no)) << no;
}

}  // namespace
}  // namespace sorvane::gpx
