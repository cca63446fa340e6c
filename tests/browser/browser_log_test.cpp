// The browser's debug log: line form, redaction, rotation and the error-log
// mirror that only a caller's error mark triggers.
#include "browser/browser_log.h"
#include "browser/browser_state.h"
#include "core/error_log.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace sorvane::browser {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The order of the members matters: `dir` comes first because the paths given to `state` are built
// from it, and it is destroyed last, after the state that writes there. The clock stands still
// unless a test moves it, so the stamps in the expected lines are fixed.
struct BrowserLogTest : ::testing::Test {
    BrowserLogTest() {
        init_error_log(dir.path());
        state.set_clock(clock);
    }
    testing::TempDir dir;
    BrowserState state{dir / "browser_downloads", dir / "browser_debug.log"};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(BrowserLogTest, LinesCarryTheSecondsAndTheTag) {
    write_browser_log(state, "tab id=1 created successfully");
    write_browser_log(state, "");
    // An empty message still makes a line: the tag, its blank and the line end.
    EXPECT_EQ(read_text(state.debug_log()),
              "[1700000000][gc-browser] tab id=1 created successfully\n[1700000000][gc-browser] \n");
}

TEST_F(BrowserLogTest, AddressesLoseQueryAndFragment) {
    struct Case {
        const char* message;
        const char* want;
    } cases[] = {
        {"gc_browser_open_url url=https://www.geocaching.com/account/signin?code=SECRET&state=abc",
         "gc_browser_open_url url=https://www.geocaching.com/account/signin"},
        {"tab=3 on_new_window url=HTTP://x.test/a#token=1 done", "tab=3 on_new_window url=HTTP://x.test/a done"},
        {"two http://a.test/?x=1 and https://b.test/p?y=2", "two http://a.test/ and https://b.test/p"},
        {"no address? here#", "no address? here#"},
        {"file:///home/u/x.gpx?v=1", "file:///home/u/x.gpx"},
    };
    // The cut runs from the first ? or # of an address to the next blank, so " done" survives
    // behind "#token=1". Each address in a message is cut by itself, the scheme counts in either
    // letter case, and a ? or # outside an address stays.
    for (const auto& c : cases) EXPECT_EQ(redact_log_message(c.message), c.want) << c.message;
    // Checked in the file as well, since callers pass whole addresses and rely on the write itself
    // to shorten them.
    write_browser_log(state, cases[0].message);
    EXPECT_EQ(read_text(state.debug_log()).find("SECRET"), std::string::npos);
}

TEST_F(BrowserLogTest, NotesAndAccountIdsAreShortened) {
    // Just the length of a note is logged, never a part of its text.
    EXPECT_EQ(log_note("my secret personal note"), "<23 chars>");
    EXPECT_EQ(log_account_id("a1b2c3d4-e5f6"), "a1b2…");
    // Four characters are kept, not four bytes: these umlauts take two bytes each, so a cut by
    // bytes would leave two of them.
    EXPECT_EQ(log_account_id("äöüßxyz"), "äöüß…");
    // Nothing was cut off, so no ellipsis is added.
    EXPECT_EQ(log_account_id("abc"), "abc");
}

TEST_F(BrowserLogTest, OnlyLinesMarkedAsErrorsReachTheErrorLog) {
    write_browser_log(state, "page failed to say hello, Fehler, ERROR");  // words alone do not count
    // The missing file is the proof: the fixture has set up the error log, but no line has been
    // sent to it yet.
    EXPECT_FALSE(fs::exists(dir / "error.log"));
    write_browser_log(state, "gc_browser_sync error: Hauptfenster nicht gefunden.", LogKind::Error);
    const std::string errors = read_text(dir / "error.log");
    EXPECT_NE(errors.find("[browser] gc_browser_sync error: Hauptfenster nicht gefunden."), std::string::npos);
    EXPECT_EQ(errors.find("hello"), std::string::npos);
}

TEST_F(BrowserLogTest, RotatesAtTwoMebibytesKeepingOneGeneration) {
    {
        std::ofstream big(state.debug_log(), std::ios::binary);
        // Ten bytes below the limit. The size is looked at before a line is written, so the next
        // line still goes into this file and carries it over the limit; the line after that finds
        // it too big and moves it to ".1". A log can thus exceed the limit by its last line.
        big << std::string(kBrowserLogRotateBytes - 10, 'x');
    }
    write_browser_log(state, "still in the old file");
    EXPECT_GE(fs::file_size(state.debug_log()), kBrowserLogRotateBytes);
    write_browser_log(state, "first of the new file");
    fs::path rotated = state.debug_log();
    rotated += ".1";
    EXPECT_GE(fs::file_size(rotated), kBrowserLogRotateBytes);
    EXPECT_EQ(read_text(state.debug_log()), "[1700000000][gc-browser] first of the new file\n");
}

TEST_F(BrowserLogTest, ARemovedLogIsCreatedAgain) {
    write_browser_log(state, "one");
    // Removed while the state lives on: a file handle kept open from the first write would send
    // the second line to the deleted file.
    fs::remove(state.debug_log());
    write_browser_log(state, "two");
    EXPECT_EQ(read_text(state.debug_log()), "[1700000000][gc-browser] two\n");
}

}  // namespace
}  // namespace sorvane::browser
