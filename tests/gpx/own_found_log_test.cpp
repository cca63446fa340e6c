/*
 * Checks how the date and log id of a cacher's own find are chosen from the logs of a cache. Logs
 * are built by log_of and go through pick_own_found_log for a given name, or through
 * resolve_own_found_log, which also weighs a found date given outside the logs and whether the
 * cache counts as found. The expected dates are the normalized ones, so a UTC log time shows up
 * here in Pacific time.
 */
#include "gpx/gpx_dates.h"

#include <gtest/gtest.h>

namespace sorvane::gpx {
namespace {

// Date and id stay raw text, so the code under test has to parse them; the default empty id counts
// as absent.
GpxLog log_of(const char* finder, const char* type, const char* date, const char* id = "") {
    GpxLog log;
    log.log_id = id;
    log.gc_code = "GC1";
    log.finder = finder;
    log.log_type = type;
    log.log_date = date;
    return log;
}

// In expect_pick an absent date means that no log may be picked, and the id is then not looked at.
struct Expected {
    std::optional<std::string> date;
    std::optional<std::int64_t> id;
};

// ASSERT leaves only this helper, so the calling test carries on with its next pick.
void expect_pick(const std::vector<GpxLog>& logs, const char* cacher, const Expected& expected) {
    const std::optional<FoundLogCandidate> own = pick_own_found_log(logs, cacher);
    ASSERT_EQ(own.has_value(), expected.date.has_value());
    if (!own) return;
    EXPECT_EQ(own->date, *expected.date);
    EXPECT_EQ(own->log_id, expected.id);
}

// The earlier log stands second, so simply taking the first match would fail.
TEST(PickOwnFoundLog, EarliestOwnFoundLog) {
    expect_pick({log_of("Me", "Found it", "2019-05-01", "2"), log_of("Me", "Found it", "2018-03-02", "3")}, "Me",
                {"2018-03-02", 3});
}

// The id "x" is not a number and counts as absent, which loses to 900 on the same date. In both
// picks the winner stands second in the list.
TEST(PickOwnFoundLog, SameDateSmallestIdAndAbsentIdLast) {
    expect_pick({log_of("Me", "Attended", "2018-03-02", "x"), log_of("Me", "Attended", "2018-03-02", "900")}, "Me",
                {"2018-03-02", 900});
    expect_pick({log_of("Me", "Found it", "2018-03-02", "901"), log_of("Me", "Found it", "2018-03-02", "900")}, "Me",
                {"2018-03-02", 900});
}

// Blanks are trimmed from both the given name and the finder, and Ü and É need more than ASCII
// lower-casing to match.
TEST(PickOwnFoundLog, NameIsTrimmedAndUnicodeLowerCased) {
    expect_pick({log_of("Müller", "Found it", "2020-01-01", "5")}, "MÜLLER ", {"2020-01-01", 5});
    expect_pick({log_of(" ÉLODIE ", "Found it", "2020-01-01", "5")}, "élodie", {"2020-01-01", 5});
}

// The logs of the other finder and of the other type are older than the expected one, so either
// would win if its filter failed. A blank name picks nothing.
TEST(PickOwnFoundLog, IgnoresOthersOtherTypesUnreadableDatesAndBlankNames) {
    const std::vector<GpxLog> logs = {log_of("Other", "Found it", "2017-01-01", "1"),
                                      log_of("Me", "Didn't find it", "2016-01-01", "2"),
                                      log_of("Me", "Found it", "someday", "3"),
                                      log_of("Me", "Found it", "2019-06-01T18:00:00Z", "4")};
    expect_pick(logs, "Me", {"2019-06-01T11:00:00-07:00", 4});
    expect_pick(logs, "   ", {});
    expect_pick(logs, "Nobody", {});
}

// The date decides first, so the entry without an id comes after 3 and 7 of its own day but still
// before the next day.
TEST(SortFoundLogCandidates, DateThenIdThenAbsentIdStable) {
    std::vector<FoundLogCandidate> list = {{"2020-01-02", 1}, {"2020-01-01", std::nullopt},
                                           {"2020-01-01", 7}, {"2020-01-01", 3}};
    sort_found_log_candidates(list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].log_id, 3);
    EXPECT_EQ(list[1].log_id, 7);
    EXPECT_EQ(list[2].log_id, std::nullopt);
    EXPECT_EQ(list[3].date, "2020-01-02");
}

// A given element date takes precedence, and the own log adds its time only when both fall on the
// same day. The log id is taken even if the days differ: 09:00 UTC on 4 February is 01:00 Pacific
// on the 4th, so the date stays 2020-02-03 but the id is 22. Without a name, a log is used only if
// the cache is found and exactly one log is of a found type.
TEST(ResolveOwnFoundLog, Table) {
    const std::vector<GpxLog> found_and_attended = {log_of("A", "Found it", "2020-02-03T18:00:00Z", "11"),
                                                    log_of("B", "Attended", "2020-02-04", "12")};
    // Only the first of these is of a found type, so it can be used without a name; 18:00 UTC in
    // February becomes 10:00 at -08:00.
    const std::vector<GpxLog> found_and_dnf = {log_of("A", "Found it", "2020-02-03T18:00:00Z", "11"),
                                               log_of("B", "Didn't find it", "2020-02-04", "12")};
    const std::vector<GpxLog> no_logs;
    const std::vector<GpxLog> own_on_same_day = {log_of("Me", "Found it", "2020-02-03T18:00:00Z", "21")};
    const std::vector<GpxLog> own_next_day = {log_of("Me", "Found it", "2020-02-04T09:00:00Z", "22")};
    const std::optional<std::string> none;
    const std::optional<std::string> me = "Me";
    const struct {
        const char* what;
        std::optional<std::string> element;
        bool found;
        const std::vector<GpxLog>* logs;
        std::optional<std::string> cacher;
        Expected expected;
    } cases[] = {
        {"found without any log", none, true, &no_logs, none, {}},
        {"not found, no name: logs do not count", none, false, &found_and_dnf, none, {}},
        {"found, no name, two found-type logs", none, true, &found_and_attended, none, {}},
        {"found, no name, one found-type log", none, true, &found_and_dnf, none, {"2020-02-03T10:00:00-08:00", 11}},
        {"element only", "2020-02-03", true, &found_and_attended, none, {"2020-02-03", std::nullopt}},
        {"element date refined by own log", "2020-02-03", true, &own_on_same_day, me,
         {"2020-02-03T10:00:00-08:00", 21}},
        {"element date kept when own log is another day", "2020-02-03", true, &own_next_day, me, {"2020-02-03", 22}},
        {"element with time wins", "2020-02-03T08:00:00Z", true, &own_on_same_day, me, {"2020-02-03T08:00:00Z", 21}},
        {"name given, no own log: not even the only found log", none, true, &found_and_dnf, me, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const OwnFoundLog result = resolve_own_found_log(c.element, c.found, *c.logs, c.cacher);
        EXPECT_EQ(result.found_date, c.expected.date);
        EXPECT_EQ(result.found_log_id, c.expected.id);
    }
}

}  // namespace
}  // namespace sorvane::gpx
