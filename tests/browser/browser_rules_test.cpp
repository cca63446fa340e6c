// The browser's pure rules: the layout arithmetic, address checks, GC codes in
// addresses, tab labels, the closing order, the site settings and the pause.
#include "browser/browser_clock.h"
#include "browser/browser_url.h"
#include "browser/site_origins.h"
#include "browser/tab_operations.h"
#include "browser/tabs.h"
#include "core/user_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorvane::browser {
namespace {

// Width and height are window pixels divided by the scale, while the top offset is already in the
// interface's units and is not divided: 1500 x 900 at 1.5 gives 1000 x 600, and a top of 100
// leaves 500 for the page. The top is held between 1 and height - 1, so the page keeps at least
// one unit: a top of 5000 in a height of 700 becomes 699 and leaves 1.
TEST(BrowserLayout, BoxFromWindowSizeAndTopOffset) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::optional<double> scale;
        double w, h, top;
        LayoutBox want;
    } cases[] = {
        {"plain", 1.0, 1200, 800, 115, {1200, 800, 115, 685}},
        {"scale 1.5", 1.5, 1500, 900, 100, {1000, 600, 100, 500}},
        {"scale 2", 2.0, 2400, 1600, 115, {1200, 800, 115, 685}},
        {"unknown scale counts as 1", std::nullopt, 1000, 700, 50, {1000, 700, 50, 650}},
        {"top 0 clamps to 1", 1.0, 1000, 700, 0, {1000, 700, 1, 699}},
        {"negative top clamps to 1", 1.0, 1000, 700, -40, {1000, 700, 1, 699}},
        {"top NaN counts as 1", 1.0, 1000, 700, nan, {1000, 700, 1, 699}},
        {"top beyond the window", 1.0, 1000, 700, 5000, {1000, 700, 699, 1}},
        {"minimised 0x0 window", 1.0, 0, 0, 115, {1, 1, 1, 1}},
        {"two pixels high", 1.0, 300, 2, 115, {300, 2, 1, 1}},
    };
    for (const auto& c : cases) {
        const LayoutBox box = layout_box({c.scale, c.w, c.h}, c.top);
        EXPECT_DOUBLE_EQ(box.width, c.want.width) << c.name;
        EXPECT_DOUBLE_EQ(box.height, c.want.height) << c.name;
        EXPECT_DOUBLE_EQ(box.top, c.want.top) << c.name;
        // In the 0x0 case each value is raised to 1 by itself, so top and view height add up to
        // more than the height; elsewhere in the table they add up to it exactly.
        EXPECT_DOUBLE_EQ(box.view_height, c.want.view_height) << c.name;
    }
}

// The accepted cases pin the normal form: scheme and host in lower case, the default port dropped,
// a blank in the path as %20, and "/" for a missing path. The error texts quote the input after
// trimming, so three blanks appear as ''.
TEST(BrowserUrl, CheckHttpUrl) {
    struct Case {
        const char* input;
        const char* want;  // the normal text, or the error text
        bool ok;
    } cases[] = {
        {"https://www.geocaching.com", "https://www.geocaching.com/", true},
        {"  HTTPS://WWW.Geocaching.COM/geocache/GC12345  ", "https://www.geocaching.com/geocache/GC12345", true},
        {"http://example.org:80/a b?q=1#x", "http://example.org/a%20b?q=1#x", true},
        {"http://127.0.0.1:8080/x", "http://127.0.0.1:8080/x", true},
        {"ftp://example.org/file", kOnlyHttpUrls, false},
        {"mailto:someone@example.org", kOnlyHttpUrls, false},
        {"   ", "Ungültige URL '': relative URL without a base", false},
        {"geocaching.com", "Ungültige URL 'geocaching.com': relative URL without a base", false},
        {"https://", "Ungültige URL 'https://': empty host", false},
        {"http://exa mple.org/", "Ungültige URL 'http://exa mple.org/': invalid domain character", false},
        {"http://example.org:99999/", "Ungültige URL 'http://example.org:99999/': invalid port number", false},
    };
    for (const auto& c : cases) {
        // One table serves both outcomes. A call that returns must belong to a case marked ok and
        // one that throws to a case not so marked, so an address wrongly accepted or refused fails
        // in either branch.
        try {
            const ParsedUrl url = check_http_url(c.input);
            EXPECT_TRUE(c.ok) << c.input;
            EXPECT_EQ(url.text, c.want) << c.input;
        } catch (const UserError& e) {
            EXPECT_FALSE(c.ok) << c.input;
            EXPECT_EQ(std::string(e.what()), c.want) << c.input;
        }
    }
}

// The same parser reason as in check_http_url, but under another prefix and without quoting the
// address.
TEST(BrowserUrl, TargetUrlErrorsNameTheParserReason) {
    try {
        check_target_url("   ");
        FAIL();
    } catch (const UserError& e) {
        EXPECT_EQ(std::string(e.what()), "Ungültige Ziel-URL: relative URL without a base");
    }
    EXPECT_THROW(check_target_url("ftp://x.org/"), UserError);
}

// The result is in upper case whatever the text has. A code is a whole run of letters and digits
// that no letter precedes; "_" ends the run, so "GC1A2B3_some-name" gives GC1A2B3. The length of
// the run decides: 4 characters pass, 3 and 11 do not, and a run that is too long is passed over
// as a whole instead of being cut to fit.
TEST(BrowserUrl, FindGcCode) {
    struct Case {
        const char* text;
        std::optional<std::string> want;
    } cases[] = {
        {"https://www.geocaching.com/geocache/GC1A2B3_some-name", "GC1A2B3"},
        {"https://coord.info/gc12", "GC12"},
        {"see GCXYZ", "GCXYZ"},
        {"ABCGC1234", std::nullopt},          // a letter comes before
        {"GC123456789", std::nullopt},         // 11 characters
        {"GC1", std::nullopt},                 // too short
        {"GC123456789 then gc77", "GC77"},     // the long one is skipped, the next found
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(find_gc_code(c.text), c.want) << c.text;
}

TEST(BrowserUrl, TabTitleFromUrl) {
    EXPECT_EQ(tab_title_from_url("https://www.geocaching.com/play"), "geocaching.com");
    EXPECT_EQ(tab_title_from_url("https://project-gc.com/"), "project-gc.com");
    EXPECT_EQ(tab_title_from_url("about:blank"), "Webbrowser");
    EXPECT_EQ(tab_title_from_url("not a url"), "Webbrowser");
    EXPECT_EQ(tab_title_from_url("https://www./"), "Webbrowser");
}

TEST(BrowserTabs, ClosingOrderPicksRightNeighbourOrNewLast) {
    struct Case {
        std::size_t index, count, want;
    } cases[] = {
        {0, 3, 0},  // first of three: the old second moves up to position 0
        {1, 3, 1},  // second of three: the third
        {2, 3, 1},  // the last: the new last
        {0, 2, 0},
        {1, 2, 0},
    };
    // The index and count are those before the closing, the result is a position in the list after
    // it. Closing position 1 of 3 gives 1, where the old third tab now stands; closing position 2
    // of 3 would point past the end and gives 1, the new last.
    for (const auto& c : cases) EXPECT_EQ(next_active_index(c.index, c.count), c.want) << c.index << "/" << c.count;
}

TEST(BrowserSites, DefaultsAndHostRules) {
    const SiteOrigins sites;
    EXPECT_EQ(default_start_page(sites), "https://www.geocaching.com/");
    EXPECT_EQ(pgc_start_page(sites), "https://project-gc.com/");
    EXPECT_TRUE(is_project_gc_host(sites, "https://project-gc.com/User/VirtualGPS"));
    EXPECT_TRUE(is_project_gc_host(sites, "https://www.PROJECT-GC.com/"));
    EXPECT_FALSE(is_project_gc_host(sites, "https://notproject-gc.com/"));
    EXPECT_TRUE(is_geocaching_host(sites, "https://geocaching.com/play/search"));
    EXPECT_TRUE(is_geocaching_host(sites, "https://www.geocaching.com/"));
    EXPECT_TRUE(is_labs_host(sites, "https://LABS.geocaching.com/logs"));
    EXPECT_FALSE(is_labs_host(sites, "https://www.geocaching.com/"));
}

TEST(BrowserSites, TestOverrideNeedsAllThreeOrigins) {
    SiteOrigins sites;
    apply_site_origin_override(
        sites, R"({"geocaching":"http://www.gc.test","labs":"http://labs.gc.test:8080/","projectGc":"http://pgc.test"})");
    EXPECT_EQ(sites.geocaching, "http://www.gc.test");
    // The slash at the end of the given origin is removed, because the start pages add their own;
    // keeping it would double the slash.
    EXPECT_EQ(sites.labs, "http://labs.gc.test:8080");
    EXPECT_EQ(default_start_page(sites), "http://www.gc.test/");
    EXPECT_TRUE(is_geocaching_host(sites, "http://gc.test/x"));

    // An override counts as a whole or not at all: a missing origin, another scheme, a path behind
    // the host, broken JSON or JSON that is not an object leaves the defaults in place, even when
    // the first origin is fine by itself.
    for (const char* bad : {R"({"geocaching":"http://a.test","labs":"http://b.test"})",
                            R"({"geocaching":"ftp://a.test","labs":"http://b.test","projectGc":"http://c.test"})",
                            R"({"geocaching":"http://a.test/path","labs":"http://b.test","projectGc":"http://c.test"})",
                            "not json", "[]"}) {
        SiteOrigins kept;
        apply_site_origin_override(kept, bad);
        EXPECT_EQ(kept.geocaching, "https://www.geocaching.com") << bad;
    }
    // An origin passes here just with a loopback host and nothing behind the port; an address in a
    // private network does not count as loopback.
    EXPECT_TRUE(is_loopback_http_origin("http://127.0.0.1:3128"));
    EXPECT_FALSE(is_loopback_http_origin("http://10.0.0.1:3128"));
    EXPECT_FALSE(is_loopback_http_origin("http://127.0.0.1:3128/x"));
}

TEST(BrowserClock, WaitCancellableSleepsInStepsAndStopsOnCancel) {
    ManualClock clock;
    std::atomic<bool> cancel{false};
    // The manual clock moves its own time forward on each sleep, so twenty seconds pass here
    // without a real wait. 20,050 ms are 200 full steps and a rest of 50 ms; the monotonic time
    // checked below shows that the rest is not rounded up to a full step.
    EXPECT_TRUE(wait_cancellable(clock, cancel, std::chrono::milliseconds(20'050)));
    EXPECT_EQ(clock.sleeps(), 201);  // 200 steps of 100 ms and one of 50
    EXPECT_EQ(clock.monotonic().time_since_epoch(), std::chrono::milliseconds(20'050));

    cancel = true;
    ManualClock fresh;
    // The flag is looked at before the first sleep, so a pause that is already cancelled costs no
    // step.
    EXPECT_FALSE(wait_cancellable(fresh, cancel, std::chrono::milliseconds(300'000)));
    EXPECT_EQ(fresh.sleeps(), 0);

    // A cancel during the pause is seen before the next step.
    struct CancelAfter : ManualClock {
        std::atomic<bool>* flag;
        void sleep(std::chrono::milliseconds d) override {
            ManualClock::sleep(d);
            // Set after the base class has counted the sleep, so the flag turns true at the end of
            // the third step. The wait must notice it before a fourth, out of the 900 steps that
            // 90,000 ms would take.
            if (sleeps() == 3) *flag = true;
        }
    } late;
    std::atomic<bool> flag{false};
    // Has to be set before the wait starts, since the third sleep writes through this pointer.
    late.flag = &flag;
    EXPECT_FALSE(wait_cancellable(late, flag, std::chrono::milliseconds(90'000)));
    EXPECT_EQ(late.sleeps(), 3);
}

}  // namespace
}  // namespace sorvane::browser
