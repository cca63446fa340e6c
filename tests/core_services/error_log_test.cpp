// The entry format, the limits and the rotation of error.log.
#include "log_fixture.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::ElementsAre;

namespace sorvane::testing {
namespace {

// The fixed start of an entry under the fixture's clock, version and system; tests append the
// category and the message to it.
const std::string kHeaderStart = "[2026-03-01T14:05:09.042Z] [ERROR] [v0.4.20-alpha | linux] ";

// The unit may take several bytes: n counts repetitions, not bytes.
std::string repeat(std::string_view unit, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += unit;
    return s;
}

TEST_F(ErrorLogTest, HeaderCarriesUtcTimeVersionSystemCategoryAndMessage) {
    write_error_log("db.open", "  Datei fehlt  ");
    EXPECT_EQ(log_text(), kHeaderStart + "[db.open] Datei fehlt\n");
}

TEST_F(ErrorLogTest, ClockBefore1970GivesTheEpoch) {
    // Five seconds before the epoch. The time is raised to zero, which avoids a negative date in
    // the header.
    wall_ = std::chrono::system_clock::time_point(-5s);
    write_error_log("app", "alt");
    EXPECT_EQ(log_text(), "[1970-01-01T00:00:00.000Z] [ERROR] [v0.4.20-alpha | linux] [app] alt\n");
}

struct CapCase {
    const char* name;
    std::string message;
    std::string written;
};

TEST_F(ErrorLogTest, MessagesAreCutAfter16000Characters) {
    const std::string a16000 = repeat("a", 16000);
    const std::string umlauts = repeat("\u00e4", 16000);  // 32,000 bytes
    // The limit counts characters, not bytes: 16,000 umlauts pass uncut although they take 32,000
    // bytes. With 16,001 characters the last one is lost and the marker follows the first 16,000,
    // so the written text is longer than the limit.
    const CapCase cases[] = {
        {"exactly 16,000", a16000, a16000},
        {"16,001", a16000 + "b", a16000 + " \u2026 [gek\u00fcrzt]"},
        {"16,000 two-byte characters", umlauts, umlauts},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Checks the capping on its own and then through the written entry, so a caller that
        // skipped or repeated it would be noticed.
        EXPECT_EQ(cap_log_text(c.message), c.written);
        t_.ok("clear_error_log");
        write_error_log("app", c.message);
        EXPECT_EQ(log_text(), kHeaderStart + "[app] " + c.written + "\n");
    }
}

TEST_F(ErrorLogTest, CappingTrimsFirstAndDropsCarriageReturns) {
    // The ideographic space U+3000 is trimmed like a blank. The carriage return inside the text
    // goes, but the line feed stays.
    EXPECT_EQ(cap_log_text("\u3000 eins\r\nzwei \n"), "eins\nzwei");
}

TEST_F(ErrorLogTest, BlankMessageWritesNothing) {
    // Nothing is left after trimming, so not even an empty file is created.
    write_error_log("app", " \n\r\t ");
    EXPECT_FALSE(fs::exists(log_file()));
}

TEST_F(ErrorLogTest, RepeatRule) {
    struct Step {
        // Time since the previous step, not since the start of the case.
        std::chrono::milliseconds after;
        const char* category;
        const char* message;
        // An absent value and an empty text differ: empty details still switch the repeat rule
        // off.
        std::optional<std::string_view> details;
    };
    struct RepeatCase {
        const char* name;
        std::vector<Step> steps;
        size_t entries;
    };
    // An entry without details is dropped when its message equals that of the last written entry
    // and at most 600 ms have passed since then. In the reference time case, X is written at 0 ms
    // and dropped at 400 ms; at 700 ms it is written again, because the gap is measured from 0 and
    // not from 400. In the case with Y, the second X comes only 200 ms after the first but is
    // written, since Y was the last entry. A step back of 5 seconds counts as a gap of zero and so
    // as a repeat.
    const RepeatCase cases[] = {
        {"same message 500 ms apart", {{0ms, "app", "X", {}}, {500ms, "app", "X", {}}}, 1},
        {"same message 700 ms apart", {{0ms, "app", "X", {}}, {700ms, "app", "X", {}}}, 2},
        {"exactly 600 ms is still a repeat", {{0ms, "app", "X", {}}, {600ms, "app", "X", {}}}, 1},
        {"with details every call writes", {{0ms, "app", "X", "d"}, {10ms, "app", "X", "d"}}, 2},
        {"empty details count as details", {{0ms, "app", "X", ""}, {10ms, "app", "X", ""}}, 2},
        {"only the last written entry counts",
         {{0ms, "app", "X", {}}, {100ms, "app", "Y", {}}, {100ms, "app", "X", {}}},
         3},
        {"category plays no part", {{0ms, "a.one", "X", {}}, {100ms, "a.two", "X", {}}}, 1},
        // A dropped repeat does not move the reference time.
        {"reference time stays at the written entry",
         {{0ms, "app", "X", {}}, {400ms, "app", "X", {}}, {300ms, "app", "X", {}}},
         2},
        {"clock going backwards counts as no time", {{0ms, "app", "X", {}}, {-5000ms, "app", "X", {}}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing also forgets the last entry, so the first step of each case is written even
        // though the cases share the message X.
        t_.ok("clear_error_log");
        for (const auto& s : c.steps) {
            advance(s.after);
            write_error_log(s.category, s.message, s.details);
        }
        EXPECT_EQ(entry_count(), c.entries);
    }
}

TEST_F(ErrorLogTest, CategoryIsNormalised) {
    // A line feed inside the category becomes a blank, which keeps the header on one line; a
    // category that is blank after trimming becomes app.
    const std::pair<const char*, const char*> cases[] = {
        {"", "[app]"},
        {" \r\n ", "[app]"},
        {" import.gpx ", "[import.gpx]"},
        {"eins\nzwei", "[eins zwei]"},
    };
    for (const auto& [category, written] : cases) {
        SCOPED_TRACE(category);
        // Needed between the rounds: the message is M each time, and a different category alone
        // would not save it from being dropped as a repeat.
        t_.ok("clear_error_log");
        write_error_log(category, "M");
        EXPECT_EQ(log_text(), kHeaderStart + written + " M\n");
    }
}

TEST_F(ErrorLogTest, DetailsLinesAreIndentedByTwoBlanks) {
    write_error_log("app", "M", "erstes\r\n\nzweites\n");
    // The empty line in the middle is kept as two blanks, while the final line feed adds no line
    // of its own.
    EXPECT_THAT(log_lines(), ElementsAre(kHeaderStart + "[app] M", "  erstes", "  ", "  zweites"));
}

TEST_F(ErrorLogTest, MessageLinesCannotForgeAnEntryHeader) {
    // A message whose second line looks exactly like a real header.
    const std::string forged = "[2020-01-01T00:00:00.000Z] [ERROR] [v0.4.20-alpha | linux] [db.open] gefälscht";
    write_error_log("window.error", "erstes\r\n" + forged);
    // Lines after the first are indented like details, so a line that starts with a bracket in the
    // first column is a real entry. Removing the indentation would make this text count as two
    // entries.
    EXPECT_THAT(log_lines(), ElementsAre(kHeaderStart + "[window.error] erstes", "  " + forged));
    EXPECT_EQ(entry_count(), 1u);
}

TEST_F(ErrorLogTest, RotatesAtTwoMebibytes) {
    const fs::path rotated = t_.data_dir() / "error.log.1";
    struct RotationCase {
        size_t size;
        bool rotates;
    };
    // 0x200000 is 2,097,152 bytes. The size is tested before the new entry is written: a file of
    // 2,097,151 bytes still takes the entry and grows past the limit, while one byte more moves it
    // aside first.
    for (const auto& c : {RotationCase{0x200000 - 1, false}, RotationCase{0x200000, true}}) {
        SCOPED_TRACE(c.size);
        t_.ok("clear_error_log");
        { std::ofstream(rotated) << "old generation"; }
        { std::ofstream(log_file(), std::ios::binary) << std::string(c.size, 'x'); }
        write_error_log("app", "neu");
        if (c.rotates) {
            // The full file replaced the older generation, so no more than one rotated file is
            // kept under this name.
            EXPECT_EQ(fs::file_size(rotated), c.size);
            EXPECT_EQ(log_text(), kHeaderStart + "[app] neu\n");
        } else {
            // The entry was appended to the existing content, and the older generation was left
            // alone.
            EXPECT_EQ(fs::file_size(log_file()), c.size + (kHeaderStart + "[app] neu\n").size());
            EXPECT_EQ(fs::file_size(rotated), std::string("old generation").size());
        }
    }
    EXPECT_EQ(rotated_error_log_path(log_file()), rotated);
}

TEST_F(ErrorLogTest, ConcurrentWritersNeverInterleave) {
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([w] {
            // Each entry has its own message and also details, so the repeat rule cannot drop one
            // and the total is predictable.
            for (int i = 0; i < 50; ++i) write_error_log("app", fmt::format("w{}-{}", w, i), "eins\nzwei");
        });
    }
    for (auto& th : writers) th.join();
    const auto lines = log_lines();
    // 4 writers with 50 entries of 3 lines each, a header and two lines of details: 4 * 50 * 3 =
    // 600.
    ASSERT_EQ(lines.size(), 600u);
    // Stepping by three works only if each entry's lines stay together; the order of the writers
    // among themselves is left open.
    for (size_t i = 0; i < lines.size(); i += 3) {
        EXPECT_TRUE(lines[i].starts_with(kHeaderStart)) << lines[i];
        EXPECT_EQ(lines[i + 1], "  eins");
        EXPECT_EQ(lines[i + 2], "  zwei");
    }
}

TEST(ErrorLogUninitialised, WritesOneLineToStandardError) {
    // From here on there is no log file to write to, so the entries below take the fallback path.
    reset_error_log_for_tests();
    ::testing::internal::CaptureStderr();
    write_error_log(" cat ", "  Meldung ", "details are not written");
    write_error_log("cat", "   ");
    // The fallback trims the message but keeps the category as given, with its blanks. The details
    // are left out, and the blank second message prints nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[error_log:uninit][ cat ] Meldung\n");
    TestApp t;  // a setup initialises the log again
    EXPECT_EQ(t.ok("get_error_log_info")["exists"], false);
}

}  // namespace
}  // namespace sorvane::testing
